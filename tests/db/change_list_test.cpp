#include "db/change_list.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::TempDir;

TEST(ChangeList, RecordsAreBuiltLowByteFirst) {
    TempDir dir;
    DataDirectory data(systemFileSystem(), dir.path());
    ChangeList list;
    ASSERT_TRUE(openChangeList(data, &list));
    ASSERT_TRUE(list.writeChange(1, 7, 0));
    ASSERT_TRUE(list.writeChange(2, 300, 2));
    ASSERT_TRUE(list.writeChange(3, 1234, 0));
    ASSERT_TRUE(list.writeChange(4, 65535, 256));
    EXPECT_EQ(dir.read("CHANGES.LST"), std::string("\x07\x00\x00\x00"
                                                   "\x2C\x01\x02\x00"
                                                   "\xD2\x04\x00\x00"
                                                   "\xFF\xFF\x00\x01",
                                                   16));
    std::int32_t subject = -1, replacement = -1;
    ASSERT_TRUE(list.readChange(2, &subject, &replacement));
    EXPECT_EQ(subject, 300);
    EXPECT_EQ(replacement, 2);
    ASSERT_TRUE(list.readChange(4, &subject, &replacement));
    EXPECT_EQ(subject, 65535);
    EXPECT_EQ(replacement, 256);
    EXPECT_EQ(list.readChange(5, &subject, &replacement).code(), Status::Code::badData);
    EXPECT_EQ(list.writeChange(5, 65536, 0).code(), Status::Code::invalid);
    EXPECT_EQ(list.writeChange(5, 1, -1).code(), Status::Code::invalid);
    EXPECT_TRUE(list.close());
}

// A list left by an interrupted run is reused as it stands: the new changes overwrite its
// first records, the rest stays unread.
TEST(ChangeList, ALeftoverListIsReusedWithoutBeingEmptied) {
    TempDir dir;
    dir.write("changes.lst", std::string(40, '\x09'));
    DataDirectory data(systemFileSystem(), dir.path());
    ChangeList list;
    ASSERT_TRUE(openChangeList(data, &list));
    for (std::int32_t r = 1; r <= 3; ++r) ASSERT_TRUE(list.writeChange(r, r, 0));
    ASSERT_TRUE(list.close());
    std::string file = dir.read("changes.lst");
    ASSERT_EQ(file.size(), 40u);
    EXPECT_EQ(file.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(file.substr(12), std::string(28, '\x09'));
    if (testing::kNamesAreCaseSensitive) {
        EXPECT_FALSE(dir.exists("CHANGES.LST"));
    }
}

// Records go straight to the file: a second handle reads what the first one wrote.
TEST(ChangeList, TwoHandlesSeeEachOthersRecords) {
    TempDir dir;
    DataDirectory data(systemFileSystem(), dir.path());
    ChangeList editor, run;
    ASSERT_TRUE(openChangeList(data, &editor));
    ASSERT_TRUE(openChangeList(data, &run));
    ASSERT_TRUE(editor.writeChange(1, 5, 6));
    ASSERT_TRUE(editor.writeChange(1, 0, 0));
    std::int32_t subject = -1, replacement = -1;
    ASSERT_TRUE(run.readChange(1, &subject, &replacement));
    EXPECT_EQ(subject, 0);
    EXPECT_EQ(replacement, 0);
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

}  // namespace
}  // namespace tolmir
