#include "pipeline/file_rotation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/file_system.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::FaultFileSystem;
using testing::TempDir;

const char* const bases[] = {"NAME2", "INDIV2", "MARR2"};

class FileRotationTest : public ::testing::Test {
  protected:
    // Each .DAT holds "<base> old", each .NEW "<base> new"; NAME2.OLD is left from before.
    void writeDatabase() {
        for (const char* base : bases) {
            dir.write(std::string(base) + ".DAT", std::string(base) + " old");
            dir.write(std::string(base) + ".NEW", std::string(base) + " new");
        }
        dir.write("NAME2.OLD", "NAME2 older");
    }

    void expectUnchanged() {
        for (const char* base : bases)
            EXPECT_EQ(dir.read(std::string(base) + ".DAT"), std::string(base) + " old") << base;
    }

    TempDir dir;
};

TEST_F(FileRotationTest, NewFilesBecomeTheDatabaseAndTheOldOnesAreKept) {
    writeDatabase();
    ASSERT_TRUE(rotateFiles(DataDirectory(posixFileSystem(), dir.path())));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"INDIV2.DAT", "INDIV2.OLD", "MARR2.DAT",
                                                     "MARR2.OLD", "NAME2.DAT", "NAME2.OLD"}));
    for (const char* base : bases) {
        EXPECT_EQ(dir.read(std::string(base) + ".DAT"), std::string(base) + " new");
        EXPECT_EQ(dir.read(std::string(base) + ".OLD"), std::string(base) + " old");
    }
}

TEST_F(FileRotationTest, ALowerCaseDatabaseKeepsItsCase) {
    for (const char* name : {"name2", "indiv2", "marr2"}) {
        dir.write(std::string(name) + ".dat", "old");
        dir.write(std::string(name) + ".new", "new");
    }
    dir.write("name2.old", "older");
    ASSERT_TRUE(rotateFiles(DataDirectory(posixFileSystem(), dir.path())));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"indiv2.dat", "indiv2.old", "marr2.dat",
                                                     "marr2.old", "name2.dat", "name2.old"}));
    EXPECT_EQ(dir.read("name2.old"), "old");
}

TEST_F(FileRotationTest, AMissingNewFileRenamesNothing) {
    writeDatabase();
    dir.write("MARR2.NEW", "");
    std::remove(dir.file("MARR2.NEW").c_str());
    Status s = rotateFiles(DataDirectory(posixFileSystem(), dir.path()));
    EXPECT_EQ(s.code(), Status::Code::notFound);
    expectUnchanged();
    EXPECT_EQ(dir.read("NAME2.OLD"), "NAME2 older");
}

TEST_F(FileRotationTest, AFailureAtAnyStepLeavesTheOriginalDatabase) {
    // Learn how many operations a clean rotation takes, then fail each one in turn.
    long operations = 0;
    {
        writeDatabase();
        FaultFileSystem fs(posixFileSystem());
        ASSERT_TRUE(rotateFiles(DataDirectory(fs, dir.path())));
        operations = fs.operationCount();
    }
    int renamesFailed = 0;
    for (long k = 1; k <= operations; ++k) {
        SCOPED_TRACE(k);
        for (const std::string& name : dir.names()) std::remove(dir.file(name).c_str());
        writeDatabase();
        FaultFileSystem fs(posixFileSystem());
        fs.failAt(k);
        Status s = rotateFiles(DataDirectory(fs, dir.path()));
        if (s) {
            // Some lookups only narrow the names' case; the result must still be whole.
            for (const char* base : bases) {
                EXPECT_EQ(dir.read(std::string(base) + ".DAT"), std::string(base) + " new");
                EXPECT_EQ(dir.read(std::string(base) + ".OLD"), std::string(base) + " old");
            }
            continue;
        }
        const std::string& failed = fs.operations()[static_cast<std::size_t>(k - 1)];
        if (k == operations) {
            // The sync after the last rename: the new set is in place, and the report says so.
            ASSERT_EQ(failed.rfind("syncDirectory", 0), 0u) << failed;
            EXPECT_NE(s.message().find("have replaced the old ones"), std::string::npos);
            EXPECT_EQ(dir.read("NAME2.DAT"), "NAME2 new");
            continue;
        }
        expectUnchanged();
        for (const char* base : bases) EXPECT_FALSE(dir.exists(std::string(base) + ".NEW"));
        if (failed.rfind("rename", 0) == 0) {
            ++renamesFailed;
            const bool first = failed.find("NAME2.DAT ") != std::string::npos;
            EXPECT_NE(s.message().find(first ? "nothing was renamed" : "undone"), std::string::npos)
                << s.message();
        }
    }
    EXPECT_EQ(renamesFailed, 6);
}

TEST_F(FileRotationTest, AFailedUndoSaysWhereEveryFileIs) {
    writeDatabase();
    FaultFileSystem probe(posixFileSystem());
    ASSERT_TRUE(rotateFiles(DataDirectory(probe, dir.path())));
    // The third rename is INDIV2.DAT to INDIV2.OLD: fail it and everything after it.
    long third = 0;
    int renames = 0;
    for (std::size_t i = 0; i < probe.operations().size() && third == 0; ++i)
        if (probe.operations()[i].rfind("rename", 0) == 0 && ++renames == 3)
            third = static_cast<long>(i) + 1;
    ASSERT_GT(third, 0);

    for (const std::string& name : dir.names()) std::remove(dir.file(name).c_str());
    writeDatabase();
    FaultFileSystem fs(posixFileSystem());
    fs.failAt(third, EIO, true);
    Status s = rotateFiles(DataDirectory(fs, dir.path()));
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("NAME2.DAT is the new file and NAME2.OLD the original"),
              std::string::npos)
        << s.message();
    EXPECT_NE(s.message().find("INDIV2.DAT is the original and INDIV2.NEW the new file"),
              std::string::npos)
        << s.message();
    // Nothing is removed when the state is mixed: every file is still there.
    EXPECT_EQ(dir.read("NAME2.DAT"), "NAME2 new");
    EXPECT_EQ(dir.read("INDIV2.NEW"), "INDIV2 new");
    EXPECT_EQ(dir.read("MARR2.NEW"), "MARR2 new");
}

}  // namespace
}  // namespace tolmir
