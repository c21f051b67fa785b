#include "cli/edits_file.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace tolmir::cli {
namespace {

TEST(ParseEdits, ActionsInOrderWithTheirLines) {
    std::vector<EditAction> a;
    ASSERT_TRUE(
        parseEdits("# header\r\n"
                   "delete\tSMYTHE\r\n"
                   "\n"
                   "edit\tVan Dyke\tVAN DYKE\n"
                   "edit\tjones\t\n"
                   "delete\tLAST",
                   "e.txt", &a));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].kind, EditAction::Kind::remove);
    EXPECT_EQ(a[0].name, "SMYTHE");
    EXPECT_EQ(a[0].line, 2);
    EXPECT_EQ(a[1].kind, EditAction::Kind::edit);
    EXPECT_EQ(a[1].name, "Van Dyke");
    EXPECT_EQ(a[1].newText, "VAN DYKE");
    EXPECT_EQ(a[1].line, 4);
    EXPECT_EQ(a[2].newText, "");  // an empty edit changes nothing, but is no error
    EXPECT_EQ(a[3].name, "LAST");
    EXPECT_EQ(a[3].line, 6);
}

TEST(ParseEdits, EmptyFileHasNoActions) {
    std::vector<EditAction> a{EditAction{}};
    ASSERT_TRUE(parseEdits("", "e", &a));
    EXPECT_TRUE(a.empty());
}

struct BadLine {
    const char* text;
    const char* expected;
};

class ParseEditsRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(ParseEditsRefuses, NamingTheFileAndLine) {
    std::vector<EditAction> a;
    Status s = parseEdits(GetParam().text, "my.edits", &a);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.message().rfind(GetParam().expected, 0), 0u) << s.message();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseEditsRefuses,
    ::testing::Values(BadLine{"delete\tA\nremove\tB\n",
                              "my.edits line 2: unknown action \"remove\""},
                      BadLine{"#\n\nDELETE\tA\n", "my.edits line 3: unknown action \"DELETE\""},
                      BadLine{"delete A\n", "my.edits line 1: unknown action \"delete A\""},
                      BadLine{"delete\n", "my.edits line 1: delete takes one field"},
                      BadLine{"delete\tA\tB\n", "my.edits line 1: delete takes one field"},
                      BadLine{"edit\tA\n", "my.edits line 1: edit takes two fields"},
                      BadLine{"edit\tA\t\tB\n", "my.edits line 1: edit takes two fields"},
                      BadLine{"edit\tA\tB\r\n \r\n", "my.edits line 2: unknown action \" \""}));

TEST(ReadEditsFile, ReadsThroughTheFileLayerAndNamesAMissingFile) {
    testing::TempDir dir;
    dir.write("e", "delete\tX\r\n");
    std::vector<EditAction> a;
    ASSERT_TRUE(readEditsFile(systemFileSystem(), dir.file("e"), &a));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].name, "X");

    Status s = readEditsFile(systemFileSystem(), dir.file("missing"), &a);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(dir.file("missing")), std::string::npos);
}

}  // namespace
}  // namespace tolmir::cli
