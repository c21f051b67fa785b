#include "rotation/file_rotation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "rotation/rotation_recovery.h"
#include "util/file_system.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"
#include "testing/system_error.h"

namespace tolmir {
namespace {

using testing::FaultFileSystem;
using testing::rotationDatabase;
using testing::TempDir;

const char* const bases[] = {"NAME2", "INDIV2", "MARR2"};

std::string smallName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class FileRotationTest : public ::testing::Test {
  protected:
    // Each .DAT holds the generated database, each .NEW the set a run made of it (the
    // rotation checks the new files as a database); NAME2.OLD is left from before.
    void writeDatabase(bool small = false) {
        const auto& db = rotationDatabase();
        for (const char* base : bases) {
            const std::string dat = std::string(base) + ".DAT";
            dir.write(named(dat, small), db.oldSet.at(dat));
            dir.write(named(std::string(base) + ".NEW", small), db.newSet.at(dat));
        }
        dir.write(named("NAME2.OLD", small), "NAME2 older");
    }

    static std::string named(const std::string& name, bool small) {
        return small ? smallName(name) : name;
    }

    void clear() {
        for (const std::string& name : dir.names()) std::remove(dir.file(name).c_str());
    }

    void expectUnchanged() {
        for (const char* base : bases) {
            const std::string dat = std::string(base) + ".DAT";
            EXPECT_EQ(dir.read(dat), rotationDatabase().oldSet.at(dat)) << base;
        }
        EXPECT_EQ(dir.read("NAME2.OLD"), "NAME2 older");
    }

    void expectRotated() {
        for (const char* base : bases) {
            const std::string dat = std::string(base) + ".DAT";
            EXPECT_EQ(dir.read(dat), rotationDatabase().newSet.at(dat)) << base;
            EXPECT_EQ(dir.read(std::string(base) + ".OLD"), rotationDatabase().oldSet.at(dat));
        }
    }

    TempDir dir;
};

TEST_F(FileRotationTest, NewFilesBecomeTheDatabaseAndTheOldOnesAreKept) {
    writeDatabase();
    bool committed = false;
    ASSERT_TRUE(rotateFiles(DataDirectory(systemFileSystem(), dir.path()), &committed));
    EXPECT_TRUE(committed);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"INDIV2.DAT", "INDIV2.OLD", "MARR2.DAT",
                                                     "MARR2.OLD", "NAME2.DAT", "NAME2.OLD"}));
    expectRotated();
}

TEST_F(FileRotationTest, ALowerCaseDatabaseKeepsItsCase) {
    writeDatabase(true);
    bool committed = false;
    ASSERT_TRUE(rotateFiles(DataDirectory(systemFileSystem(), dir.path()), &committed));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"indiv2.dat", "indiv2.old", "marr2.dat",
                                                     "marr2.old", "name2.dat", "name2.old"}));
    EXPECT_EQ(dir.read("name2.old"), rotationDatabase().oldSet.at("NAME2.DAT"));
}

TEST_F(FileRotationTest, AMissingNewFileRenamesNothing) {
    writeDatabase();
    std::remove(dir.file("MARR2.NEW").c_str());
    bool committed = true;
    Status s = rotateFiles(DataDirectory(systemFileSystem(), dir.path()), &committed);
    EXPECT_EQ(s.code(), Status::Code::notFound);
    EXPECT_FALSE(committed);
    expectUnchanged();
    for (const char* base : bases) EXPECT_FALSE(dir.exists(std::string(base) + ".NEW"));
}

TEST_F(FileRotationTest, NewFilesThatFailTheirCheckReplaceNothing) {
    writeDatabase();
    // A record file whose header claims more records than it holds.
    std::string indiv = rotationDatabase().newSet.at("INDIV2.DAT");
    indiv.resize(indiv.size() - 92);
    dir.write("INDIV2.NEW", indiv);
    bool committed = true;
    Status s = rotateFiles(DataDirectory(systemFileSystem(), dir.path()), &committed);
    EXPECT_EQ(s.code(), Status::Code::badData);
    EXPECT_FALSE(committed);
    EXPECT_NE(s.message().find("fail their check"), std::string::npos) << s.message();
    expectUnchanged();
    EXPECT_FALSE(dir.exists("INDIV2.NEW"));
}

TEST_F(FileRotationTest, AFailureAtAnyStepLeavesTheOriginalOrACommittedJournal) {
    // Learn how many operations a clean rotation takes, then fail each one in turn.
    long operations = 0;
    {
        writeDatabase();
        FaultFileSystem fs(systemFileSystem());
        bool committed = false;
        ASSERT_TRUE(rotateFiles(DataDirectory(fs, dir.path()), &committed));
        operations = fs.operationCount();
    }
    int before = 0, after = 0, renamesFailed = 0;
    for (long k = 1; k <= operations; ++k) {
        SCOPED_TRACE(k);
        clear();
        writeDatabase();
        FaultFileSystem fs(systemFileSystem());
        fs.failAt(k);
        bool committed = false;
        Status s = rotateFiles(DataDirectory(fs, dir.path()), &committed);
        if (s) {
            // Some lookups only narrow the names' case; the result must still be whole.
            expectRotated();
            continue;
        }
        const std::string& failed = fs.operations()[static_cast<std::size_t>(k - 1)];
        if (!committed) {
            ++before;
            expectUnchanged();
            for (const char* base : bases) EXPECT_FALSE(dir.exists(std::string(base) + ".NEW"));
            EXPECT_FALSE(dir.exists("TOLMIR.JNL"));
            EXPECT_NE(s.message().find("nothing was renamed"), std::string::npos) << s.message();
            continue;
        }
        // After the commit point the journal stays, the message says so, and the next
        // start finishes the replacement.
        ++after;
        if (failed.rfind("rename", 0) == 0) ++renamesFailed;
        // Only the last sync comes after the journal's removal.
        EXPECT_EQ(dir.exists("TOLMIR.JNL"), k != operations) << failed;
        EXPECT_NE(s.message().find("TOLMIR.JNL"), std::string::npos) << s.message();
        std::vector<std::string> done;
        ASSERT_TRUE(
            recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
        expectRotated();
        EXPECT_FALSE(dir.exists("TOLMIR.JNL"));
    }
    std::printf("rotation faults: %ld operations, %d failed before the commit, %d after\n",
                operations, before, after);
    EXPECT_EQ(renamesFailed, 6);
}

TEST_F(FileRotationTest, AFailedRenameAfterTheCommitKeepsTheJournalAndSaysWhereEveryFileIs) {
    writeDatabase();
    FaultFileSystem probe(systemFileSystem());
    bool committed = false;
    ASSERT_TRUE(rotateFiles(DataDirectory(probe, dir.path()), &committed));
    // The third rename is INDIV2.DAT to INDIV2.OLD: fail it and everything after it.
    long third = 0;
    int renames = 0;
    for (std::size_t i = 0; i < probe.operations().size() && third == 0; ++i)
        if (probe.operations()[i].rfind("rename", 0) == 0 && ++renames == 3)
            third = static_cast<long>(i) + 1;
    ASSERT_GT(third, 0);

    clear();
    writeDatabase();
    FaultFileSystem fs(systemFileSystem());
    fs.failAt(third, EACCES, true);
    Status s = rotateFiles(DataDirectory(fs, dir.path()), &committed);
    ASSERT_FALSE(s);
    EXPECT_TRUE(committed);
    EXPECT_NE(s.message().find(testing::systemReason(EACCES)), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("TOLMIR.JNL is kept"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("NAME2.DAT is the new file and NAME2.OLD the original"),
              std::string::npos)
        << s.message();
    EXPECT_NE(s.message().find("INDIV2.DAT is the original and INDIV2.NEW the new file"),
              std::string::npos)
        << s.message();
    // Every file is still there for the next start to finish with.
    EXPECT_EQ(dir.read("NAME2.DAT"), rotationDatabase().newSet.at("NAME2.DAT"));
    EXPECT_TRUE(dir.exists("INDIV2.NEW"));
    EXPECT_TRUE(dir.exists("MARR2.NEW"));
    EXPECT_TRUE(dir.exists("TOLMIR.JNL"));
}

}  // namespace
}  // namespace tolmir
