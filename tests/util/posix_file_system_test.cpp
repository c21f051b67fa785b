// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "testing/temp_dir.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using testing::TempDir;

// Input read whole into *bytes.
FileSystem::InputBlocks collect(std::string* bytes) {
    bytes->clear();
    return [bytes](std::string_view block) {
        bytes->append(block);
        return Status::ok();
    };
}

TEST(PosixFileSystem, WritesReadsAndReportsTheSize) {
    TempDir dir;
    FileSystem& fs = posixFileSystem();
    std::unique_ptr<File> file;
    ASSERT_TRUE(fs.create(dir.file("A.DAT"), &file));
    ASSERT_TRUE(file->writeAt(4, "world", 5));
    ASSERT_TRUE(file->writeAt(0, "hel", 3));
    std::uint64_t size = 0;
    ASSERT_TRUE(file->size(&size));
    EXPECT_EQ(size, 9u);
    ASSERT_TRUE(file->sync());
    ASSERT_TRUE(file->close());
    EXPECT_EQ(dir.read("A.DAT"), std::string("hel\0world", 9));

    ASSERT_TRUE(fs.openRead(dir.file("A.DAT"), &file));
    char buffer[16];
    std::size_t got = 0;
    ASSERT_TRUE(file->readAt(4, buffer, sizeof buffer, &got));
    EXPECT_EQ(std::string(buffer, got), "world");  // short only at the end of the file
}

TEST(PosixFileSystem, OpenReadWriteKeepsContentAndAppendAdds) {
    TempDir dir;
    dir.write("C.LST", "abcd");
    FileSystem& fs = posixFileSystem();
    std::unique_ptr<File> file;
    ASSERT_TRUE(fs.openReadWrite(dir.file("C.LST"), &file));
    ASSERT_TRUE(file->writeAt(1, "X", 1));
    ASSERT_TRUE(file->close());
    ASSERT_TRUE(fs.openAppend(dir.file("C.LST"), &file));
    ASSERT_TRUE(file->append("ef", 2));
    ASSERT_TRUE(file->close());
    EXPECT_EQ(dir.read("C.LST"), "aXcdef");
}

// Every failure names the operation, the path and the system's reason.
TEST(PosixFileSystem, FailureMessagesNameOperationPathAndReason) {
    TempDir dir;
    FileSystem& fs = posixFileSystem();
    std::unique_ptr<File> file;

    Status s = fs.openRead(dir.file("MISSING.DAT"), &file);
    EXPECT_EQ(s.code(), Status::Code::notFound);
    EXPECT_EQ(s.message(),
              "cannot open " + dir.file("MISSING.DAT") + ": No such file or directory");
    EXPECT_EQ(s.systemError(), ENOENT);

    s = fs.rename(dir.file("A"), dir.file("B"));
    EXPECT_EQ(s.message(), "cannot rename " + dir.file("A") + " to " + dir.file("B") +
                               ": No such file or directory");

    s = fs.remove(dir.file("A"));
    EXPECT_EQ(s.message(), "cannot delete " + dir.file("A") + ": No such file or directory");

    s = fs.create(dir.file("NO/X.NEW"), &file);
    EXPECT_EQ(s.message(), "cannot create " + dir.file("NO/X.NEW") + ": No such file or directory");

    std::vector<DirectoryEntry> entries;
    s = fs.listDirectory(dir.file("NO/"), &entries);
    EXPECT_EQ(s.message(),
              "cannot read the directory " + dir.file("NO/") + ": No such file or directory");

    // Reading a directory as input fails with the system's reason.
    std::string bytes;
    s = fs.readInput(dir.path(), collect(&bytes));
    EXPECT_EQ(s.code(), Status::Code::ioError);
    EXPECT_EQ(s.message(), "cannot read " + dir.path() + ": Is a directory");
    EXPECT_EQ(s.systemError(), EISDIR);
}

// Only regular files are opened: through a link, at a FIFO (which would wait for a
// writer) or a device, nothing is read or written, and the refusal names the path.
TEST(PosixFileSystem, OpensOnlyRegularFiles) {
    TempDir dir;
    dir.write("TARGET", "target bytes");
    ASSERT_EQ(::symlink(dir.file("TARGET").c_str(), dir.file("LINK").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("ABSENT").c_str(), dir.file("DANGLING").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0600), 0);
    FileSystem& fs = posixFileSystem();
    const struct {
        std::string path;
        FileKind kind;
        const char* what;
    } cases[] = {{dir.file("LINK"), FileKind::link, " is a symbolic link, not a regular file"},
                 {dir.file("DANGLING"), FileKind::link, " is a symbolic link, not a regular file"},
                 {dir.file("FIFO"), FileKind::fifo, " is a FIFO, not a regular file"},
                 {"/dev/null", FileKind::device, " is a device, not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs.entryKindOf(c.path), c.kind);
        std::unique_ptr<File> file;
        using Open = std::function<Status()>;
        for (const Open& open : {Open([&] { return fs.openRead(c.path, &file); }),
                                 Open([&] { return fs.openReadWrite(c.path, &file); }),
                                 Open([&] { return fs.openAppend(c.path, &file); })}) {
            Status s = open();
            EXPECT_EQ(s.code(), Status::Code::refused);
            EXPECT_EQ(s.message().rfind(c.path + c.what, 0), 0u) << s.message();
        }
    }
    EXPECT_EQ(fs.kindOf(dir.file("LINK")), FileKind::regular);  // kindOf follows links
    EXPECT_EQ(dir.read("TARGET"), "target bytes");
    EXPECT_FALSE(dir.exists("ABSENT"));
}

// A created file replaces whatever stood under its name, never writing through it.
TEST(PosixFileSystem, CreateMakesAFreshFileInPlaceOfAnyEntry) {
    TempDir dir;
    dir.write("OTHER", "other bytes");
    ASSERT_EQ(::symlink(dir.file("OTHER").c_str(), dir.file("A.NEW").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("ABSENT").c_str(), dir.file("B.NEW").c_str()), 0);
    ASSERT_EQ(::link(dir.file("OTHER").c_str(), dir.file("C.NEW").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("D.NEW").c_str(), 0600), 0);
    dir.write("E.NEW", "old content");
    FileSystem& fs = posixFileSystem();
    for (const char* name : {"A.NEW", "B.NEW", "C.NEW", "D.NEW", "E.NEW"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<File> file;
        ASSERT_TRUE(fs.create(dir.file(name), &file));
        ASSERT_TRUE(file->writeAt(0, "new", 3));
        char back[8];
        std::size_t got = 0;
        ASSERT_TRUE(file->readAt(0, back, sizeof back, &got));
        EXPECT_EQ(std::string(back, got), "new");
        ASSERT_TRUE(file->close());
        EXPECT_EQ(fs.entryKindOf(dir.file(name)), FileKind::regular);
        EXPECT_EQ(dir.read(name), "new");
    }
    EXPECT_EQ(dir.read("OTHER"), "other bytes");
    EXPECT_FALSE(dir.exists("ABSENT"));
}

// Input the user names is read to its end, whatever its size says: a pipe says 0.
TEST(PosixFileSystem, ReadInputReadsAPipeToItsEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string sent(200000, 'p');
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size();) {
            ssize_t w = ::write(fds[1], sent.data() + at, sent.size() - at);
            if (w <= 0) break;
            at += static_cast<std::size_t>(w);
        }
        ::close(fds[1]);
    });
    std::string got;
    Status s = posixFileSystem().readInput("/dev/fd/" + std::to_string(fds[0]), collect(&got));
    writer.join();
    ::close(fds[0]);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(got, sent);
}

TEST(PosixFileSystem, ListsEntriesWithTheirKind) {
    TempDir dir;
    dir.write("name2.dat", "x");
    dir.write(".hidden", "x");
    dir.makeDirectory("SUB");
    // Examining it fails; the listing goes on.
    ASSERT_EQ(::symlink("nowhere", dir.file("DANGLING").c_str()), 0);
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(posixFileSystem().listDirectory(dir.path(), &entries));
    std::map<std::string, bool> found;
    for (const auto& e : entries) found[e.name] = e.isDirectory;
    EXPECT_EQ(found,
              (std::map<std::string, bool>{
                  {".hidden", false}, {"DANGLING", false}, {"SUB", true}, {"name2.dat", false}}));
}

TEST(PosixFileSystem, KindOf) {
    TempDir dir;
    dir.write("F", "x");
    FileSystem& fs = posixFileSystem();
    int error = -1;
    EXPECT_EQ(fs.kindOf(dir.file("F"), &error), FileKind::regular);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(fs.kindOf(dir.path()), FileKind::directory);
    EXPECT_EQ(fs.kindOf(dir.file("NONE"), &error), FileKind::missing);
    EXPECT_EQ(error, 0);  // a plain absence
    EXPECT_EQ(fs.kindOf(dir.file("F/X"), &error), FileKind::missing);
    EXPECT_EQ(error, 0);
}

TEST(PosixFileSystem, SyncsADirectory) {
    TempDir dir;
    EXPECT_TRUE(posixFileSystem().syncDirectory(dir.path()));
    EXPECT_FALSE(posixFileSystem().syncDirectory(dir.file("NONE/")));
}

// The generations folder of a held directory is made, filled, measured and removed
// through the held descriptor: a directory swapped for a link after it was locked sends
// none of it elsewhere.
TEST(PosixFileSystem, AFolderOfAHeldDirectoryStaysInItWhenItsNameIsSwapped) {
    TempDir dir;
    FileSystem& fs = posixFileSystem();
    ASSERT_EQ(::mkdir(dir.file("data").c_str(), 0750), 0);
    ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    const std::string data = dir.file("data/");
    std::unique_ptr<DirectoryLock> lock;
    ASSERT_TRUE(fs.lockDirectory(data, &lock));
    ASSERT_EQ(::rename(dir.file("data").c_str(), dir.file("moved").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("data").c_str()), 0);

    ASSERT_TRUE(fs.createDirectory(data + "TOLMIR.BAK/"));
    struct stat made = {};
    ASSERT_EQ(::stat(dir.file("moved/TOLMIR.BAK").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0750u);  // no wider than the directory it is in
    std::unique_ptr<File> file;
    ASSERT_TRUE(fs.create(data + "TOLMIR.BAK/NAME2.001", &file, FileAccess()));
    ASSERT_TRUE(file->append("x", 1));
    ASSERT_TRUE(file->close());
    EXPECT_TRUE(fs.syncDirectory(data + "TOLMIR.BAK/"));
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(fs.listDirectory(data + "TOLMIR.BAK/", &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "NAME2.001");
    std::uint64_t room = 0;
    EXPECT_TRUE(fs.freeSpace(data, &room));
    EXPECT_GT(room, 0u);
    EXPECT_EQ(::access(dir.file("elsewhere/TOLMIR.BAK").c_str(), F_OK), -1);

    ASSERT_TRUE(fs.remove(data + "TOLMIR.BAK/NAME2.001"));
    ASSERT_TRUE(fs.removeDirectory(data + "TOLMIR.BAK/"));
    EXPECT_EQ(::access(dir.file("moved/TOLMIR.BAK").c_str(), F_OK), -1);
}

// Each lockDirectory opens the directory anew, so two locks in one process conflict just as
// two processes do.
TEST(PosixFileSystem, DirectoryLockRefusesASecondHolderUntilReleased) {
    TempDir dir;
    FileSystem& fs = posixFileSystem();
    std::unique_ptr<DirectoryLock> first, second;
    ASSERT_TRUE(fs.lockDirectory(dir.path(), &first));
    Status s = fs.lockDirectory(dir.path(), &second);
    EXPECT_EQ(s.code(), Status::Code::refused);
    EXPECT_EQ(s.message(), dir.path() + " is in use by another run of tolmir");
    first.reset();
    EXPECT_TRUE(fs.lockDirectory(dir.path(), &second));
}

TEST(PosixFileSystem, DirectoryLockRefusesAnotherProcess) {
    TempDir dir;
    std::unique_ptr<DirectoryLock> lock;
    ASSERT_TRUE(posixFileSystem().lockDirectory(dir.path(), &lock));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<DirectoryLock> other;
        Status s = posixFileSystem().lockDirectory(dir.path(), &other);
        ::_exit(s.code() == Status::Code::refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PosixFileSystem, LockOnAMissingDirectoryNamesIt) {
    TempDir dir;
    std::unique_ptr<DirectoryLock> lock;
    Status s = posixFileSystem().lockDirectory(dir.file("NONE/"), &lock);
    EXPECT_EQ(s.message(),
              "cannot open the directory " + dir.file("NONE/") + ": No such file or directory");
}

}  // namespace
}  // namespace tolmir

namespace tolmir {
namespace {

volatile sig_atomic_t interruptions = 0;
void countInterruption(int) {
    interruptions = interruptions + 1;
}

// Opening a FIFO as input blocks until a writer comes; signals without SA_RESTART
// arriving meanwhile interrupt the open, which must be retried rather than reported.
TEST(PosixFileSystem, OpenIsRetriedWhenASignalInterruptsIt) {
    testing::TempDir dir;
    std::string fifo = dir.file("PIPE");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    interruptions = 0;

    pthread_t reader = ::pthread_self();
    std::thread writer([&] {
        for (int i = 0; i < 5; ++i) {
            ::pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        int fd = ::open(fifo.c_str(), O_WRONLY);
        ssize_t ignored = ::write(fd, "x", 1);
        (void)ignored;
        ::close(fd);
    });
    std::string bytes;
    Status s = posixFileSystem().readInput(fifo, collect(&bytes));
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(s) << s.message();
    EXPECT_EQ(bytes, "x");
    EXPECT_GT(interruptions, 0);
}

}  // namespace
}  // namespace tolmir
