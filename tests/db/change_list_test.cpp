// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/change_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/fault_file_system.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::TempDir;

TEST(ChangeList, RecordsAreBuiltLowByteFirst) {
    TempDir dir;
    DataDirectory data(systemFileSystem(), dir.path());
    ChangeList list;
    ASSERT_TRUE(openChangeList(data, &list));
    ASSERT_TRUE(list.writeChange(1, {7, 0}));
    ASSERT_TRUE(list.writeChange(2, {300, 2}));
    ASSERT_TRUE(list.writeChange(3, {1234, 0}));
    ASSERT_TRUE(list.writeChange(4, {65535, 256}));
    EXPECT_EQ(dir.read("CHANGES.LST"), std::string("\x07\x00\x00\x00"
                                                   "\x2C\x01\x02\x00"
                                                   "\xD2\x04\x00\x00"
                                                   "\xFF\xFF\x00\x01",
                                                   16));
    ChangeRecord change{-1, -1};
    auto& [subject, replacement] = change;
    ASSERT_TRUE(list.readChange(2, &change));
    EXPECT_EQ(subject, 300);
    EXPECT_EQ(replacement, 2);
    ASSERT_TRUE(list.readChange(4, &change));
    EXPECT_EQ(subject, 65535);
    EXPECT_EQ(replacement, 256);
    EXPECT_EQ(list.readChange(5, &change).code(), Status::Code::badData);
    EXPECT_EQ(list.writeChange(5, {65536, 0}).code(), Status::Code::invalid);
    EXPECT_EQ(list.writeChange(5, {1, -1}).code(), Status::Code::invalid);
    EXPECT_TRUE(list.close());
}

// A list left by an interrupted run is replaced, under the spelling it had: its records
// are gone, and a file it was a second name of keeps its bytes.
TEST(ChangeList, ALeftoverListIsReplacedByAFreshOne) {
    TempDir dir;
    dir.write("other", std::string(40, '\x09'));
    std::filesystem::create_hard_link(dir.file("other"), dir.file("changes.lst"));
    DataDirectory data(systemFileSystem(), dir.path());
    ChangeList list;
    ASSERT_TRUE(openChangeList(data, &list));
    for (std::int32_t r = 1; r <= 3; ++r) ASSERT_TRUE(list.writeChange(r, {r, 0}));
    ChangeRecord change{-1, -1};
    EXPECT_EQ(list.readChange(4, &change).code(), Status::Code::badData);
    ASSERT_TRUE(list.close());
    EXPECT_EQ(dir.read("changes.lst").size(), 12u);
    EXPECT_EQ(dir.read("other"), std::string(40, '\x09'));
    if (testing::namesAreCaseSensitive) {
        EXPECT_FALSE(dir.exists("CHANGES.LST"));
    }
}

// Records go straight to the file, not held back in a buffer of the handle.
TEST(ChangeList, RecordsReachTheFileAsTheyAreWritten) {
    TempDir dir;
    DataDirectory data(systemFileSystem(), dir.path());
    ChangeList list;
    ASSERT_TRUE(openChangeList(data, &list));
    ASSERT_TRUE(list.writeChange(1, {5, 6}));
    EXPECT_EQ(dir.read("CHANGES.LST"), std::string("\x05\x00\x06\x00", 4));
    ASSERT_TRUE(list.writeChange(1, {0, 0}));
    EXPECT_EQ(dir.read("CHANGES.LST"), std::string(4, '\0'));
}

// A run reads its records back several times: those it wrote whole come from memory,
// with no file operation; one whose write failed is read from the file, as it stands.
TEST(ChangeList, RecordsWrittenAreReadBackWithoutTheFile) {
    TempDir dir;
    testing::FaultFileSystem fs(systemFileSystem());
    DataDirectory data(fs, dir.path());
    ChangeList list;
    ASSERT_TRUE(openChangeList(data, &list));
    ASSERT_TRUE(list.writeChange(1, {5, 6}));
    ASSERT_TRUE(list.writeChange(3, {7, 0}));
    ASSERT_TRUE(list.writeChange(1, {9, 2}));
    fs.failAt(1);
    EXPECT_FALSE(list.writeChange(3, {300, 400}));
    fs.clearFault();
    const long before = fs.operationCount();
    ChangeRecord change{-1, -1};
    ASSERT_TRUE(list.readChange(1, &change));
    EXPECT_EQ(change.subject, 9);
    EXPECT_EQ(change.replacement, 2);
    EXPECT_EQ(fs.operationCount(), before);
    // The failed write left the record as it was.
    ASSERT_TRUE(list.readChange(3, &change));
    EXPECT_EQ(change.subject, 7);
    EXPECT_EQ(change.replacement, 0);
    // The hole between the two is the file's too: zeros.
    ASSERT_TRUE(list.readChange(2, &change));
    EXPECT_EQ(change.subject, 0);
    EXPECT_GT(fs.operationCount(), before);
    EXPECT_EQ(list.readChange(4, &change).code(), Status::Code::badData);
    EXPECT_TRUE(list.close());
}

TEST(ChangeList, DeleteRemovesTheFileWhenThereIsOne) {
    TempDir dir;
    DataDirectory data(systemFileSystem(), dir.path());
    EXPECT_TRUE(deleteChangeList(data));  // nothing to delete
    dir.write("Changes.Lst", "1234");
    EXPECT_TRUE(deleteChangeList(data));
    EXPECT_TRUE(dir.names().empty());
}

TEST(ChangeList, OpeningInAMissingDirectoryNamesTheFile) {
    TempDir dir;
    DataDirectory data(systemFileSystem(), dir.file("NONE/"));
    ChangeList list;
    Status s = openChangeList(data, &list);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find(dir.file("NONE/CHANGES.LST")), std::string::npos);
}

// A directory the user may not write in: the message says what the file is for.
TEST(ChangeList, AFailedCreationSaysWhatTheFileIsFor) {
    TempDir dir;
    testing::FaultFileSystem fs(systemFileSystem());
    fs.failAt(1, EACCES, true);
    fs.failOnly({"create"});
    ChangeList list;
    Status s = openChangeList(DataDirectory(fs, dir.path()), &list);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(testing::systemReason(EACCES)), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("CHANGES.LST is the list of the run's changes, which tolmir keeps "
                               "in " +
                               dir.path()),
              std::string::npos)
        << s.message();
}

}  // namespace
}  // namespace tolmir
