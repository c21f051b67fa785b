// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/edits_file.h"

#include <gtest/gtest.h>

#include "testing/forwarding_file_system.h"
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
                   "e.txt", TextEncoding::utf8, &a));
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
    ASSERT_TRUE(parseEdits("", "e", TextEncoding::utf8, &a));
    EXPECT_TRUE(a.empty());
}

struct BadLine {
    const char* text;
    const char* expected;
};

class ParseEditsRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(ParseEditsRefuses, NamingTheFileAndLine) {
    std::vector<EditAction> a;
    Status s = parseEdits(GetParam().text, "my.edits", TextEncoding::utf8, &a);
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

// UTF-8 files, as editors write them today, become the code page 437 of the names.
TEST(ParseEdits, Utf8BecomesCodePage437AndAByteOrderMarkIsSkipped) {
    std::vector<EditAction> a;
    ASSERT_TRUE(
        parseEdits("\xEF\xBB\xBF"
                   "edit\tMueller\tMüller\r\n"
                   "# Łódź: a comment is not read\n"
                   "delete\tÅSTRÖM\n",
                   "e", TextEncoding::utf8, &a));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].name, "Mueller");
    EXPECT_EQ(a[0].newText, "M\x81ller");
    EXPECT_EQ(a[1].name, "\x8fSTR\x99M");
    EXPECT_EQ(a[1].line, 3);
    // Sixteen characters are sixteen bytes once converted, not sixteen bytes of UTF-8.
    ASSERT_TRUE(parseEdits("delete\tÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜ\n", "e", TextEncoding::utf8, &a));
    EXPECT_EQ(a[0].name, std::string(16, '\x9a'));
}

TEST(ParseEdits, Cp437KeepsTheBytesAsTheyAre) {
    std::vector<EditAction> a;
    ASSERT_TRUE(parseEdits("edit\tMueller\tM\x81ller\n", "e", TextEncoding::cp437, &a));
    EXPECT_EQ(a[0].newText, "M\x81ller");
    ASSERT_TRUE(parseEdits("edit\tMueller\tMüller\n", "e", TextEncoding::cp437, &a));
    EXPECT_EQ(a[0].newText, "M\xC3\xBCller");
    // No byte-order mark in code page 437: its bytes are the start of the action.
    Status s = parseEdits(
        "\xEF\xBB\xBF"
        "delete\tX\n",
        "e", TextEncoding::cp437, &a);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("e line 1: unknown action \"\xEF\xBB\xBF"
                               "delete\""),
              std::string::npos)
        << s.message();
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, ParseEditsRefuses,
    ::testing::Values(
        BadLine{"delete\tA\nedit\tLukasz\t\xC5\x81ukasz\n",
                "my.edits line 2: the character \xC5\x81 (U+0141) at byte 13 of the line is not "
                "in code page 437"},
        BadLine{"delete\tM\x81ller\n",
                "my.edits line 1: byte 0x81 at byte 9 of the line is not UTF-8 (for a code page "
                "437 file give --encoding cp437)"},
        BadLine{"delete\tMu\xCC\x88ller\n",
                "my.edits line 1: the character U+0308 at byte 10 of the line is not in code "
                "page 437, in which the names are kept (an accent written apart"},
        BadLine{"delet\xC3\xA9\tA\n", "my.edits line 1: unknown action \"delet\xC3\xA9\""},
        BadLine{"\n\xEF\xBB\xBF"
                "delete\tA\n",
                "my.edits line 2: the character U+FEFF at byte 1"}));

TEST(ReadEditsFile, ReadsThroughTheFileLayerAndNamesAMissingFile) {
    testing::TempDir dir;
    dir.write("e", "delete\tX\r\n");
    std::vector<EditAction> a;
    ASSERT_TRUE(readEditsFile(systemFileSystem(), dir.file("e"), TextEncoding::utf8, &a));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].name, "X");

    Status s = readEditsFile(systemFileSystem(), dir.file("missing"), TextEncoding::utf8, &a);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(dir.file("missing")), std::string::npos);
}

// A pipe may give one byte at a time: the byte-order mark, a UTF-16 character, a CR LF
// and the bound on a line may each fall across blocks.
class ByteAtATime : public testing::ForwardingFileSystem {
  public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status readInput(const std::string& path, const InputBlocks& take) override {
        return ForwardingFileSystem::readInput(path, [&](std::string_view block) {
            for (char c : block) {
                Status s = take(std::string_view(&c, 1));
                if (!s) return s;
            }
            return Status::ok();
        });
    }
};

TEST(ReadEditsFile, BlocksOfOneByteReadAsTheWholeFile) {
    testing::TempDir dir;
    ByteAtATime fs(systemFileSystem());
    const std::string text = "# x\r\nedit\tMueller\tM\xFCller\r\ndelete\t\xC5STR\xD6M\n";
    std::string utf16 = "\xFE\xFF";
    for (char c : text) utf16 += {'\0', c};
    const struct {
        std::string bytes;
        TextEncoding encoding;
    } files[] = {{text, TextEncoding::windows1252}, {utf16, TextEncoding::utf8}};
    for (const auto& file : files) {
        dir.write("e", file.bytes);
        std::vector<EditAction> a;
        Status s = readEditsFile(fs, dir.file("e"), file.encoding, &a);
        ASSERT_TRUE(s) << s.message();
        ASSERT_EQ(a.size(), 2u);
        EXPECT_EQ(a[0].newText, "M\x81ller");
        EXPECT_EQ(a[1].name, "\x8fSTR\x99M");
        EXPECT_EQ(a[1].line, 3);
    }
    dir.write("e", "delete\tA\n" + std::string(4096, '#') + "\r\n" + std::string(4097, '#'));
    std::vector<EditAction> a;
    Status s = readEditsFile(fs, dir.file("e"), TextEncoding::utf8, &a);
    EXPECT_EQ(s.message(), dir.file("e") +
                               " line 3: the line is longer than 4,096 bytes, more than any "
                               "action needs; it was not read further");
}

}  // namespace
}  // namespace tolmir::cli
