// Recovery when the journal does not fit the files, and when it is torn.

#include "rotation/rotation_recovery.h"

#include <gtest/gtest.h>

#include "db/data_directory.h"
#include "rotation/rotation_journal.h"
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
        JournalSet set{base, true, {}};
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

}  // namespace
}  // namespace tolmir
