// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery when the journal does not fit the files, when it is torn, and when a rename
// it makes fails.

#include "rotation/rotation_recovery.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "db/data_directory.h"
#include "rotation/old_set_restore.h"
#include "rotation/rotation_journal.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::TempDir;

void writeSet(const TempDir& dir, const char* ext, const std::string& bytes) {
    for (const char* base : {"NAME2", "INDIV2", "MARR2"})
        dir.write(std::string(base) + "." + ext, bytes);
}

TEST(RotationRecovery, FilesThatDoNotMatchTheJournalAreLeftAsTheyAre) {
    // Given: a committed journal whose INDIV2.NEW is another file than it records.
    TempDir dir;
    writeSet(dir, "DAT", "original");
    writeSet(dir, "NEW", "new");
    DataDirectory data(systemFileSystem(), dir.path());
    RotationJournal journal;
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        JournalSet set = plainSet(base, true, {});
        ASSERT_TRUE(fingerprintFile(systemFileSystem(), dir.file(std::string(base) + ".NEW"), false,
                                    &set.newFile));
        journal.sets.push_back(set);
    }
    ASSERT_TRUE(writeJournal(data, journal));
    dir.write("INDIV2.NEW", "changed since");
    const std::vector<std::string> before = dir.names();

    std::vector<std::string> done;
    Status s = recoverInterruptedRotation(data, &done);

    // Then: nothing is touched, and the message tells which file is which and what to do.
    EXPECT_EQ(s.code(), Status::Code::refused);
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(dir.read("NAME2.DAT"), "original");
    EXPECT_NE(s.message().find("INDIV2.NEW is not the new file"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("NAME2.DAT is the original"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("To go back to the original files"), std::string::npos);
}

TEST(RotationRecovery, ATornJournalMeansNothingWasCommitted) {
    TempDir dir;
    writeSet(dir, "DAT", "original");
    writeSet(dir, "NEW", "new");
    dir.write("TOLMIR.JNL", "TOLMIR.JNL 1\nset NAME2 old 1 si");
    std::vector<std::string> done;
    ASSERT_TRUE(recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}));
    EXPECT_EQ(dir.read("MARR2.DAT"), "original");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NE(done[0].find("are the original files"), std::string::npos) << done[0];
}

// The n-th rename fails with EACCES, and with `fromThenOn` every later one too.
class FailingRenames : public testing::FaultFileSystem {
  public:
    FailingRenames(long n, bool fromThenOn)
        : FaultFileSystem(systemFileSystem()), n_(n), fromThenOn_(fromThenOn) {}
    int step(const std::string& operation, const std::string& path, bool* shortWrite) override {
        const int base = FaultFileSystem::step(operation, path, shortWrite);
        if (operation != "rename") return base;
        ++renames_;
        return renames_ == n_ || (fromThenOn_ && renames_ > n_) ? EACCES : base;
    }

  private:
    long n_, renames_ = 0;
    bool fromThenOn_;
};

TEST(RotationRecovery, ARenameThatFailsWhileFinishingIsUndoneBackToTheOriginals) {
    const testing::RotationDatabase& db = testing::rotationDatabase();
    // Stopped after 1 to 5 renames; the recovery's first rename fails, and the undo takes
    // back the earlier run's renames as well as its own.
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE(std::to_string(stage) + " renames made");
        TempDir dir;
        testing::writeRotationStage(db, dir.path(), stage);
        FailingRenames fs(1, false);
        std::vector<std::string> done;
        Status s = recoverInterruptedRotation(DataDirectory(fs, dir.path()), &done);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find("finishing the replacement failed"), std::string::npos)
            << s.message();
        EXPECT_NE(s.message().find("the renames already made were undone"), std::string::npos)
            << s.message();
        // The .OLD files kept in TOLMIR.BAK are back too: the set of before, whole.
        EXPECT_EQ(db.whichSet(dir.path()), "old");
        EXPECT_EQ(testing::leftovers(dir.path()), "");
        // The next start finds one whole set and nothing to do.
        done.clear();
        EXPECT_TRUE(
            recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
        EXPECT_TRUE(done.empty());
    }
    // When every rename fails, the undo too, nothing can be changed: the journal stays and
    // a later start finishes the replacement.
    TempDir dir;
    testing::writeRotationStage(db, dir.path(), 3);
    const std::vector<std::string> before = dir.names();
    FailingRenames fs(1, true);
    std::vector<std::string> done;
    Status s = recoverInterruptedRotation(DataDirectory(fs, dir.path()), &done);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("TOLMIR.JNL is kept"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("INDIV2.OLD is the original, INDIV2.NEW is the new file"),
              std::string::npos)
        << s.message();
    EXPECT_EQ(dir.names(), before);
    EXPECT_TRUE(recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
    EXPECT_EQ(db.whichSet(dir.path()), "new");
}

// A restore whose undo failed too (every rename from one on refused) leaves its journal
// after 1 to 5 renames; the recovery's own first rename fails as well. Its undo puts each
// copy whose .OLD a rename replaced back under that name: both sets are whole, and the
// restore can be done again.
TEST(RotationRecovery, AnUndoneRestoreGivesBackTheOldSetFromItsCopies) {
    const testing::RotationDatabase& db = testing::rotationDatabase();
    // The section of the change report that --restore writes with its copies.
    const AlongsideCopies section = [](NewDatabaseSet& copies) {
        return copies.writeOwnFile(reportFile, "== tolmir --restore, 2026-03-14\n\n",
                                   NewDatabaseSet::OwnFileWrite::append);
    };
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE(std::to_string(stage) + " renames made");
        TempDir dir;
        db.copyRunInto(dir.path());
        FailingRenames failing(stage + 1, true);
        bool committed = false;
        std::vector<std::string> notes;
        Status s = restoreOldSet(DataDirectory(failing, dir.path()), &committed, &notes, section);
        ASSERT_TRUE(committed) << s.message();
        ASSERT_TRUE(dir.exists("TOLMIR.JNL")) << s.message();
        EXPECT_NE(s.message().find("rename each .NEW to .OLD"), std::string::npos) << s.message();

        FailingRenames once(1, false);
        std::vector<std::string> done;
        s = recoverInterruptedRotation(DataDirectory(once, dir.path()), &done);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find("back from the copies, so the .OLD set is as it was too"),
                  std::string::npos)
            << s.message();
        EXPECT_EQ(db.whichSet(dir.path()), "new");
        EXPECT_EQ(testing::leftovers(dir.path()), "");

        s = restoreOldSet(DataDirectory(systemFileSystem(), dir.path()), &committed, &notes,
                          section);
        EXPECT_TRUE(s) << s.message();
        EXPECT_EQ(db.whichSet(dir.path()), "restored");
    }
}

}  // namespace
}  // namespace tolmir
