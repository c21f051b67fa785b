// SPDX-License-Identifier: GPL-3.0-or-later
// bench_floor: the least a crash-safe replacement of the three database files must do,
// as the yardstick for `tolmir --apply`. It copies NAME2.DAT, INDIV2.DAT and MARR2.DAT
// of SOURCE into .NEW files in TARGET, syncs each and the directory, writes and syncs a
// small journal, renames (in place: each .DAT to .OLD first, then each .NEW to .DAT),
// syncs the directory, removes the journal and syncs the directory again: the same
// system calls in the same order as tolmir's rotation, with nothing computed.
//   bench_floor SOURCE TARGET      (TARGET the same directory as SOURCE: in place)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const bases[] = {"NAME2", "INDIV2", "MARR2"};

bool fail(const std::string& what) {
    std::fprintf(stderr, "bench_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    return false;
}

bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return fail("open " + dir);
    bool ok = ::fsync(fd) == 0 || fail("fsync " + dir);
    ::close(fd);
    return ok;
}

// Reads and writes in the blocks tolmir's writer uses, then syncs.
bool copySynced(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0) return fail("open " + from);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        ::close(in);
        return fail("create " + to);
    }
    std::vector<char> block(256 * 1024);
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0) ok = fail("read " + from);
        if (got <= 0) break;
        if (::write(out, block.data(), static_cast<std::size_t>(got)) != got) {
            ok = fail("write " + to);
            break;
        }
    }
    if (ok && ::fsync(out) != 0) ok = fail("fsync " + to);
    ::close(in);
    if (::close(out) != 0 && ok) ok = fail("close " + to);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_floor SOURCE TARGET\n");
        return 2;
    }
    const std::string source = std::string(argv[1]) + "/", target = std::string(argv[2]) + "/";
    struct stat a {
    }, b{};
    const bool inPlace = ::stat(argv[1], &a) == 0 && ::stat(argv[2], &b) == 0 &&
                         a.st_dev == b.st_dev && a.st_ino == b.st_ino;

    for (const char* base : bases)
        if (!copySynced(source + base + ".DAT", target + base + ".NEW")) return 1;
    if (!syncDirectory(target)) return 1;

    // A journal of the size tolmir's takes: three sets with sizes and checksums.
    const std::string journal = target + "TOLMIR.JNL";
    std::string text = "TOLMIR JOURNAL 1\n";
    for (const char* base : bases) text += std::string(base) + " 1 0000000000 00000000\n";
    text += "END 00000000\n";
    int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return fail("create " + journal), 1;
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0)
        return fail("write " + journal), 1;
    ::close(fd);
    if (!syncDirectory(target)) return 1;

    for (const char* base : bases) {
        const std::string dat = target + base + ".DAT";
        if (inPlace && ::rename(dat.c_str(), (target + base + ".OLD").c_str()) != 0)
            return fail("rename " + dat), 1;
        if (::rename((target + base + ".NEW").c_str(), dat.c_str()) != 0)
            return fail("rename to " + dat), 1;
    }
    if (!syncDirectory(target)) return 1;
    if (::unlink(journal.c_str()) != 0) return fail("remove " + journal), 1;
    return syncDirectory(target) ? 0 : 1;
}
