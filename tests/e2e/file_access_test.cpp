// SPDX-License-Identifier: GPL-3.0-or-later
// The owner, group and permissions of the files the real program rewrites: each new file
// takes those of the file it replaces, never wider; one with nothing to replace follows
// the umask; tolmir's own files are made no wider than the database.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "generated_database.h"
#include "testing/failing_rename.h"

namespace tolmir::testing {
namespace {

const char* const datNames[] = {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"};

struct Access {
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const Access&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Access& a) {
    return out << "mode 0" << std::oct << a.mode << std::dec << " owner " << a.owner << " group "
               << a.group;
}

Access accessOf(const std::string& path) {
    struct stat st = {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {static_cast<unsigned>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

void give(const std::string& path, const Access& a) {
    ASSERT_EQ(::chown(path.c_str(), a.owner, a.group), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), a.mode), 0) << path;
}

// The umask of this process and so of the programs it starts, for one scope.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

class RewrittenFiles : public GeneratedDatabase {
  protected:
    void SetUp() override {
        generate({"--seed", "5", "--names", "150", "--individuals", "400", "--marriages", "100"},
                 8);
        // Another user must be able to reach the directories and read EDITS.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(edits.c_str(), 0644), 0);
    }

    void giveDatabase(const Access& a) {
        for (const char* name : datNames) ASSERT_NO_FATAL_FAILURE(give(data + name, a));
    }

    void expectDatabase(const std::string& directory, const Access& a) {
        for (const char* name : datNames) EXPECT_EQ(accessOf(directory + name), a) << name;
    }

    bool root() const { return ::geteuid() == 0; }
};

// Run by root (who could give any owner): the rewritten files and the files a restore
// puts back keep the owner, the group and the mode of the database, whoever it belongs to.
TEST_F(RewrittenFiles, RewrittenAndRestoredFilesKeepTheOwnerGroupAndModeOfTheDatabase) {
    if (!root()) GTEST_SKIP() << "needs root to give files other owners and groups";
    ScopedUmask umask(022);
    const struct {
        const char* what;
        Access access;
    } cases[] = {
        {"private to root", {0600, 0, 0}},
        {"shared with a group to read", {0640, 0, 1234}},
        {"another user's, private", {0600, 1234, 1235}},
        {"another user's, shared with a group", {0660, 1234, 1236}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(giveDatabase(c.access));
        ProgramResult run = runTolmir({"--apply", edits, "--in-place", data});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectDatabase(data, c.access);
        // The change report the first run starts is the database's own (an existing one,
        // like TOLMIR.DCT, keeps what it has).
        if (&c == &cases[0]) {
            EXPECT_EQ(accessOf(data + "TOLMIR.RPT"), c.access);
        }

        ProgramResult restore = runTolmir({"--restore", data});
        ASSERT_EQ(restore.exitCode, 0) << restore.err;
        expectDatabase(data, c.access);
        for (const char* old : {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD"})
            EXPECT_EQ(accessOf(data + old), c.access) << old;
    }
}

// A restore brings back no more than both sets allowed: a .OLD set made private after
// the run stays private once it is the database again.
TEST_F(RewrittenFiles, ARestoreGivesNoMoreThanTheOldAndTheCurrentSetAllow) {
    ScopedUmask umask(022);
    ProgramResult run = runTolmir({"--apply", edits, "--in-place", data});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* old : {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD"})
        ASSERT_EQ(::chmod((data + old).c_str(), 0600), 0);
    for (const char* name : datNames) ASSERT_EQ(::chmod((data + name).c_str(), 0644), 0);
    ProgramResult restore = runTolmir({"--restore", data});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    for (const char* name : datNames) EXPECT_EQ(accessOf(data + name).mode, 0600u) << name;
}

// A family's database in a shared, setgid directory: a relative who runs tolmir leaves it
// writable by the group, so that its owner can still save it.
TEST_F(RewrittenFiles, AGroupsDatabaseStaysWritableByTheGroupAfterAnotherMemberRan) {
    if (!root() || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    ScopedUmask umask(022);
    const Access shared = {0660, 1234, 1300};
    ASSERT_EQ(::chown(data.c_str(), 1234, 1300), 0);
    ASSERT_EQ(::chmod(data.c_str(), 02770), 0);
    ASSERT_NO_FATAL_FAILURE(giveDatabase(shared));
    if (dir.exists("data/TOLMIR.DCT")) {
        ASSERT_NO_FATAL_FAILURE(give(data + "TOLMIR.DCT", shared));
    }

    const std::vector<std::string> relative = {"--reuid=1235", "--regid=1235", "--groups=1300",
                                               TOLMIR_BINARY};
    std::vector<std::string> version = relative;
    version.push_back("--version");
    if (runProgram("/usr/bin/setpriv", version).exitCode != 0)
        GTEST_SKIP() << "the other user cannot run the built program here";
    std::vector<std::string> apply = relative;
    apply.insert(apply.end(), {"--apply", edits, "--in-place", data});
    ProgramResult run = runProgram("/usr/bin/setpriv", apply);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The relative owns the new files; the group (the directory's) and its write stay.
    expectDatabase(data, {0660, 1235, 1300});
}

// A new database in a fresh output directory has nothing to take its access from: it
// follows the umask, as any file a program makes does.
TEST_F(RewrittenFiles, AFreshOutputDirectoryFollowsTheUmask) {
    for (const mode_t mask : {mode_t{002}, mode_t{077}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        ASSERT_NO_FATAL_FAILURE(giveDatabase({0600, ::geteuid(), ::getegid()}));
        ScopedUmask umask(mask);
        ProgramResult run = runTolmir({"--apply", edits, "--output", out, data});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const char* name : datNames)
            EXPECT_EQ(accessOf(out + name).mode, 0666u & ~mask) << name;
    }
}

// A journal kept for the next start (every rename after the commit failed, the undo too)
// is no wider than the private database it describes.
TEST_F(RewrittenFiles, AKeptJournalIsNoWiderThanTheDatabase) {
    ScopedUmask umask(022);
    ASSERT_NO_FATAL_FAILURE(giveDatabase({0600, ::geteuid(), ::getegid()}));
    std::vector<std::string> all = failingRenameEnvironment(2, true);
    all.insert(all.end(), {TOLMIR_BINARY, "--apply", edits, "--in-place", data});
    ProgramResult run = runProgram("/usr/bin/env", all);
    ASSERT_EQ(run.exitCode, 1) << run.err;
    ASSERT_TRUE(dir.exists("data/TOLMIR.JNL")) << run.err;
    EXPECT_EQ(accessOf(data + "TOLMIR.JNL").mode, 0600u);
    ProgramResult next = runTolmir({"--check", data});
    EXPECT_FALSE(dir.exists("data/TOLMIR.JNL")) << next.err;
}

}  // namespace
}  // namespace tolmir::testing
