// SPDX-License-Identifier: GPL-3.0-or-later
// The real program at the edges of the file rotation: a second spelling of a file beside
// an interrupted rotation, a torn journal after renames, a rename that fails after the
// commit point (through a preloaded fault seam), and renames the system would refuse.
// After each case the .DAT files are one whole set, and no case wedges the next start.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/failing_rename.h"
#include "testing/program.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

// The three commands a start can be, on `dir`.
struct Command {
    const char* name;
    std::vector<std::string> args;  // the directory is appended
};

std::vector<Command> commands(const RotationDatabase& db) {
    return {{"--check", {"--check"}},
            {"--list", {"--list"}},
            {"--apply", {"--apply", db.edits, "--in-place"}}};
}

ProgramResult runOn(const Command& command, const std::string& dir) {
    std::vector<std::string> args = command.args;
    args.push_back(dir);
    return runTolmir(args);
}

TEST(RotationEdges, ASecondSpellingBesideAnInterruptedRotationIsRefusedByEveryCommand) {
    const RotationDatabase& db = rotationDatabase();
    // A stray file in small letters beside each set, with no rotation (stage -1) and at
    // every stage of the renames: the program must neither take it for the set's file nor
    // rename it.
    const char* const strays[] = {"name2.dat", "indiv2.old", "marr2.new"};
    int cases = 0;
    for (int stage = -1; stage <= 6; ++stage) {
        for (const char* stray : strays) {
            // Without a rotation there is no MARR2.NEW for marr2.new to be a second spelling
            // of: it is only a leftover.
            if (stage < 0 && std::string(stray) == "marr2.new") continue;
            std::string capital = stray;
            for (char& c : capital)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            for (const Command& command : commands(db)) {
                ++cases;
                SCOPED_TRACE(std::string(command.name) + " after " + std::to_string(stage) +
                             " renames, with " + stray);
                TempDir dir;
                if (stage < 0)
                    db.copyInto(dir.path());
                else
                    writeRotationStage(db, dir.path(), stage);
                dir.write(stray, std::string("a stray ") + stray);
                const DirectorySnapshot before = snapshot(dir.path());

                const ProgramResult run = runOn(command, dir.path());
                EXPECT_EQ(run.exitCode, 1) << run.err;
                EXPECT_NE(run.err.find(stray), std::string::npos) << run.err;
                EXPECT_NE(run.err.find(capital), std::string::npos) << run.err;
                EXPECT_TRUE(snapshot(dir.path()) == before) << run.err;
                EXPECT_EQ(run.out, "");

                // Once the stray is gone, the next start finishes the replacement.
                ASSERT_EQ(std::remove(dir.file(stray).c_str()), 0);
                const ProgramResult next = runTolmir({"--check", dir.path()});
                EXPECT_EQ(next.exitCode, 0) << next.err;
                EXPECT_EQ(db.whichSet(dir.path()), stage < 0 ? "old" : "new") << next.err;
                EXPECT_EQ(leftovers(dir.path()), "");
            }
        }
    }
    std::printf("second spellings: %d cases\n", cases);
}

TEST(RotationEdges, ATornJournalIsDiscardedOnlyWhenNoFileWasRenamed) {
    const RotationDatabase& db = rotationDatabase();
    for (int stage = 0; stage <= 6; ++stage) {
        for (const Command& command : commands(db)) {
            SCOPED_TRACE(std::string(command.name) + " after " + std::to_string(stage) +
                         " renames");
            TempDir dir;
            writeRotationStage(db, dir.path(), stage, true);
            const DirectorySnapshot before = snapshot(dir.path());
            const ProgramResult run = runOn(command, dir.path());
            if (stage == 0) {
                // Nothing was renamed: the originals stay, the journal and .NEW files go,
                // and the command goes on (--apply then replaces the database itself).
                EXPECT_EQ(run.exitCode, 0) << run.err;
                EXPECT_NE(run.err.find("are the original files"), std::string::npos) << run.err;
                EXPECT_EQ(db.whichSet(dir.path()),
                          command.name == std::string("--apply") ? "new" : "old");
                EXPECT_EQ(leftovers(dir.path()), "");
                continue;
            }
            // A mixed set must not be made final: nothing is touched, and the message says
            // what each file is and how to go back.
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_TRUE(snapshot(dir.path()) == before) << run.err;
            EXPECT_NE(run.err.find("TOLMIR.JNL is damaged"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("Nothing was touched"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("To go back to the original files"), std::string::npos);
            EXPECT_NE(run.err.find(stage % 2 == 1 ? "is there but" : "may be the new file"),
                      std::string::npos)
                << run.err;
        }
    }
}

// `tolmir` with the rename seam preloaded.
ProgramResult runWithFailingRename(const std::vector<std::string>& args, int failing,
                                   bool fromThenOn) {
    std::vector<std::string> all = failingRenameEnvironment(failing, fromThenOn);
    all.push_back(TOLMIR_BINARY);
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/usr/bin/env", all);
}

// A restore whose renames fail after the commit point, and then the undo's too: the
// journal stays for the next start, and the restore must not say first that it restored.
TEST(RotationEdges, ARestoreWhoseRenamesFailNeverSaysItRestored) {
    const RotationDatabase& db = rotationDatabase();
    TempDir dir;
    db.copyRunInto(dir.path());
    const ProgramResult run = runWithFailingRename({"--restore", dir.path()}, 2, true);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("TOLMIR.JNL is kept"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("is the database again"), std::string::npos) << run.err;
    const ProgramResult check = runTolmir({"--check", dir.path()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(db.whichSet(dir.path()), "restored");
}

// What a run leaves when its journal's close failed and the share went before the journal
// could be removed: the journal, whole, and the files as they were, the .NEW files gone.
// Nothing of what it describes happened: the next start removes it and says so.
TEST(RotationEdges, AJournalOfWhichNothingHappenedIsRemovedAtTheNextStart) {
    const RotationDatabase& db = rotationDatabase();
    TempDir dir;
    writeRotationStage(db, dir.path(), 0);
    for (const char* base : {"NAME2", "INDIV2", "MARR2"})
        std::filesystem::remove(dir.file(std::string(base) + ".NEW"));
    const ProgramResult check = runTolmir({"--check", dir.path()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.err.find("described nothing that happened, has been removed"),
              std::string::npos)
        << check.err;
    EXPECT_FALSE(dir.exists("TOLMIR.JNL"));
    EXPECT_EQ(db.whichSet(dir.path()), "old");
    const ProgramResult again = runTolmir({"--apply", db.edits, "--in-place", dir.path()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(db.whichSet(dir.path()), "new");
}

TEST(RotationEdges, ARenameThatFailsAfterTheCommitIsUndoneOrFinishedByTheNextStart) {
    const RotationDatabase& db = rotationDatabase();
    int undone = 0, finished = 0;
    for (const bool fromThenOn : {false, true}) {
        // Three moves of the earlier .OLD set into TOLMIR.BAK, two renames for each set,
        // and the record of the .OLD set.
        for (int failing = 1; failing <= 10; ++failing) {
            SCOPED_TRACE("rename " + std::to_string(failing) + " fails" +
                         (fromThenOn ? ", and every one after it" : ""));
            TempDir dir;
            db.copyInto(dir.path());
            const ProgramResult run = runWithFailingRename(
                {"--apply", db.edits, "--in-place", dir.path()}, failing, fromThenOn);
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << run.err;
            // The undo renames back what was renamed; when those fail too (every rename
            // after the first that was made), the journal stays for the next start.
            const bool kept = fromThenOn && failing > 1;
            if (kept) {
                ++finished;
                EXPECT_NE(run.err.find("undoing the renames already made failed too"),
                          std::string::npos)
                    << run.err;
                EXPECT_NE(run.err.find("TOLMIR.JNL is kept"), std::string::npos) << run.err;
                EXPECT_TRUE(dir.exists("TOLMIR.JNL"));
            } else {
                ++undone;
                EXPECT_NE(run.err.find(failing == 1 ? "nothing was renamed"
                                                    : "the renames already made were undone"),
                          std::string::npos)
                    << run.err;
                // The earlier .OLD set comes back from TOLMIR.BAK too.
                EXPECT_EQ(db.whichSet(dir.path()), "old");
                EXPECT_EQ(leftovers(dir.path()), "");
            }
            // The next start gives one whole set and is not held up; a new run then
            // replaces the database.
            const ProgramResult check = runTolmir({"--check", dir.path()});
            EXPECT_EQ(check.exitCode, 0) << check.err;
            EXPECT_EQ(leftovers(dir.path()), "");
            if (kept) {
                EXPECT_EQ(db.whichSet(dir.path()), "new") << check.err;
                continue;
            }
            const ProgramResult again = runTolmir({"--apply", db.edits, "--in-place", dir.path()});
            EXPECT_EQ(again.exitCode, 0) << again.err;
            EXPECT_EQ(db.whichSet(dir.path()), "new");
        }
    }
    std::printf("failing renames: %d undone, %d finished by the next start\n", undone, finished);
}

// A file marked with chattr for a test's lifetime; unmarked at its end, so that the
// temporary directory can go.
class MarkedFile {
  public:
    MarkedFile(std::string path, const char* flag) : path_(std::move(path)), flag_(flag) {
        marked_ = std::system(("chattr +" + flag_ + " " + path_ + " 2>/dev/null").c_str()) == 0;
    }
    ~MarkedFile() {
        // A file left marked could not be removed with its temporary directory.
        if (marked_ && std::system(("chattr -" + flag_ + " " + path_).c_str()) != 0)
            ADD_FAILURE() << "could not take the mark " << flag_ << " off " << path_;
    }
    bool marked() const { return marked_; }

  private:
    std::string path_, flag_;
    bool marked_ = false;
};

TEST(RotationEdges, ARenameTheSystemWouldRefuseIsFoundBeforeTheCommit) {
    const RotationDatabase& db = rotationDatabase();
    struct Case {
        const char* file;
        const char* flag;
        const char* said;
    };
    const Case cases[] = {
        {"NAME2.OLD", "i", "NAME2.OLD is marked immutable"},
        {"MARR2.DAT", "i", "MARR2.DAT is marked immutable"},
        {"INDIV2.OLD", "a", "INDIV2.OLD is marked append-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        db.copyInto(dir.path());
        MarkedFile marked(dir.file(c.file), c.flag);
        if (!marked.marked()) GTEST_SKIP() << "chattr is not permitted here";
        const DirectorySnapshot before = snapshot(dir.path());
        const ProgramResult run = runTolmir({"--apply", db.edits, "--in-place", dir.path()});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was renamed"), std::string::npos) << run.err;
        EXPECT_TRUE(snapshot(dir.path()) == before);
    }
}

TEST(RotationEdges, AForeignFileInAStickyDirectoryIsFoundBeforeTheCommit) {
    const RotationDatabase& db = rotationDatabase();
    if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    // A shared directory like /tmp: anybody may create files, only a file's owner rename
    // or replace it. The database belongs to the user who runs tolmir; MARR2.OLD to root.
    TempDir home;
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    const std::string data = home.makeDirectory("data");
    ASSERT_EQ(::chmod(data.c_str(), 01777), 0);
    db.copyInto(data);
    {
        // The EDITS file, where the other user can read it.
        std::FILE* in = std::fopen(db.edits.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::string text;
        for (int ch; (ch = std::fgetc(in)) != EOF;) text.push_back(static_cast<char>(ch));
        std::fclose(in);
        home.write("edits", text);
    }
    const std::string user = "65534";
    ASSERT_EQ(std::system(("chown -R " + user + ":" + user + " " + data).c_str()), 0);
    ASSERT_EQ(::chown(data.c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((data + "MARR2.OLD").c_str(), 0, 0), 0);
    const std::vector<std::string> as = {"--reuid=" + user, "--regid=" + user, "--clear-groups",
                                         TOLMIR_BINARY};
    std::vector<std::string> version = as;
    version.push_back("--version");
    if (runProgram("/usr/bin/setpriv", version).exitCode != 0)
        GTEST_SKIP() << "the other user cannot run the built program here";

    const DirectorySnapshot before = snapshot(data);
    std::vector<std::string> apply = as;
    apply.insert(apply.end(), {"--apply", home.file("edits"), "--in-place", data});
    const ProgramResult run = runProgram("/usr/bin/setpriv", apply);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("has the sticky bit and " + data + "MARR2.OLD belongs to another user"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("nothing was renamed"), std::string::npos) << run.err;
    EXPECT_TRUE(snapshot(data) == before);
}

}  // namespace
}  // namespace tolmir::testing
