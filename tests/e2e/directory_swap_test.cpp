// SPDX-License-Identifier: GPL-3.0-or-later
// The directory the real program works in is swapped for a link to another directory at
// each moment of a run, as the directory's owner could do while root runs tolmir on it:
// nothing outside the directory that was named ever changes, and a run that cannot
// finish where it began says which directory it lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/program.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

namespace sfs = std::filesystem;

std::string withoutSlash(const std::string& directory) {
    return directory.substr(0, directory.size() - 1);
}

// Reads a descriptor to its end.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

struct SwapRun {
    bool stopped = false;  // the program reached operation N (else it ended before)
    int exitCode = -1;
    std::string err;
};

// Runs `command` with the stop seam at operation `stopAt`; when the program stops there,
// `swap` runs before it goes on.
SwapRun runSwappingAt(long stopAt, const std::vector<std::string>& command,
                      const std::function<void()>& swap) {
    SwapRun result;
    int err[2];
    if (::pipe(err) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LD_PRELOAD", TOLMIR_STOP_AT_OPERATION_LIBRARY, 1);
        ::setenv("TOLMIR_STOP_AT", std::to_string(stopAt).c_str(), 1);
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS",
                 (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err[1], 2);
        ::close(err[0]);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    int status = 0;
    // The standard error is small; it is read once the program has ended.
    // Run as another user, setpriv counts its own operations before it becomes tolmir,
    // which counts afresh: it may stop twice, and the swap is made at the first stop.
    while (::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) {
        if (!result.stopped) swap();
        result.stopped = true;
        ::kill(pid, SIGCONT);
    }
    result.err = drain(err[0]);
    ::close(err[0]);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

enum class Mode { inPlace, output, restore };

struct Variant {
    const char* what;
    Mode mode;    // --output swaps out/, the others data/
    bool asUser;  // the program run by the directories' owner rather than root
};

class DirectorySwap : public ::testing::TestWithParam<Variant> {};

TEST_P(DirectorySwap, NothingOutsideTheNamedDirectoryChangesWheneverItIsSwappedForALink) {
    const Variant v = GetParam();
    if (v.asUser && (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0))
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    const RotationDatabase& db = rotationDatabase();
    const uid_t owner = 1234;
    const std::string user = std::to_string(owner);
    std::vector<std::string> prefix;
    if (v.asUser)
        prefix = {"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"};

    int stops = 0, refusals = 0, finished = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("swapped before operation " + std::to_string(n));
        TempDir home;
        ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
        const std::string data = home.makeDirectory("data"), out = home.makeDirectory("out"),
                          victim = home.makeDirectory("victim");
        db.copyInto(data);
        db.copyInto(victim);
        sfs::copy_file(db.edits, home.file("edits"), sfs::copy_options::overwrite_existing);
        ASSERT_EQ(::chmod(home.file("edits").c_str(), 0644), 0);
        const bool inPlace = v.mode != Mode::output;
        if (v.mode == Mode::restore) {
            // A run first, so that there is a .OLD set to restore.
            ProgramResult first = runTolmir({"--apply", home.file("edits"), "--in-place", data});
            ASSERT_EQ(first.exitCode, 0) << first.err;
        }
        if (v.asUser) {
            for (const std::string& d : {data, out, victim}) {
                ASSERT_EQ(::chown(d.c_str(), owner, owner), 0);
                for (const auto& entry : sfs::directory_iterator(d))
                    ASSERT_EQ(::lchown(entry.path().c_str(), owner, owner), 0);
            }
        }
        const DirectorySnapshot victimBefore = snapshot(victim), dataBefore = snapshot(data);
        const std::string swapped = inPlace ? data : out;

        std::vector<std::string> command = prefix;
        command.push_back(TOLMIR_BINARY);
        if (v.mode == Mode::inPlace)
            command.insert(command.end(), {"--apply", home.file("edits"), "--in-place", data});
        else if (v.mode == Mode::output)
            command.insert(command.end(), {"--apply", home.file("edits"), "--output", out, data});
        else
            command.insert(command.end(), {"--restore", data});
        const SwapRun run = runSwappingAt(n, command, [&] {
            sfs::rename(withoutSlash(swapped), withoutSlash(swapped) + ".moved");
            sfs::create_directory_symlink(withoutSlash(victim), withoutSlash(swapped));
        });

        // Never a file outside the directories named: the victim is as it was, and so is
        // DIRECTORY when only OUTDIR is written.
        EXPECT_TRUE(snapshot(victim) == victimBefore) << run.err;
        if (!inPlace && run.stopped) {
            EXPECT_TRUE(snapshot(home.file("data/")) == dataBefore) << run.err;
        }
        if (!run.stopped) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            break;
        }
        ++stops;
        if (run.exitCode == 0) {
            // Swapped once the run no longer looked the directory up: it finished in the
            // directory it had opened, which now goes by the other name.
            ++finished;
            EXPECT_EQ(runTolmir({"--check", withoutSlash(swapped) + ".moved/"}).exitCode, 0);
            continue;
        }
        ++refusals;
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(swapped), std::string::npos) << run.err;
        // The database files the run began with are whole where they were moved to.
        const std::string moved = withoutSlash(swapped) + ".moved/";
        if (inPlace) {
            EXPECT_EQ(runTolmir({"--check", moved}).exitCode, 0) << run.err;
        }
        if (::testing::Test::HasFailure()) break;
    }
    // The swap came before the directory was opened, while it was held, and after the
    // commit: each of the three is met.
    EXPECT_GT(stops, 10);
    EXPECT_GT(refusals, 0);
    EXPECT_GT(finished, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, DirectorySwap,
                         ::testing::Values(Variant{"InPlaceByRoot", Mode::inPlace, false},
                                           Variant{"OutputByRoot", Mode::output, false},
                                           Variant{"RestoreByRoot", Mode::restore, false},
                                           Variant{"InPlaceByTheOwner", Mode::inPlace, true},
                                           Variant{"OutputByTheOwner", Mode::output, true},
                                           Variant{"RestoreByTheOwner", Mode::restore, true}),
                         [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace tolmir::testing
