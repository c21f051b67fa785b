// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/record_count.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace tolmir {
namespace {

// A 21-byte header whose bytes 2 to 11 hold `text` (padded with blanks).
std::string header(std::string text) {
    text.resize(10, ' ');
    return "X" + text + "ZZZZZZZZZZ";
}

std::int32_t parse(const std::string& text) {
    std::string h = header(text);
    return parseRecordCount(reinterpret_cast<const std::uint8_t*>(h.data()));
}

TEST(ParseRecordCount, ReadsTheNumberInBytes2To11) {
    struct Case {
        std::string text;
        std::int32_t count;
    } cases[] = {
        {"250       ", 250},
        {"       250", 250},
        {" 1234     ", 1234},
        {"          ", 0},
        {"NAMES     ", 0},
        {"12AB      ", 12},   // stops at the first character that cannot belong
        {"1 2 3     ", 123},  // blanks ignored wherever they stand
        {"12.4      ", 12},
        {"12.5      ", 13},
        {"12.49     ", 12},
        {".5        ", 1},
        {"1.2.3     ", 1},
        {"+40       ", 40},
        {"-7        ", -7},
        {"-2.5      ", -3},
        {"--5       ", 0},
        {"5-        ", 5},
        {"9999999999", 2147483647},  // held within 32 bits, never overflowing
        {"2147483647", 2147483647},
        {"1E3       ", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.count) << '"' << c.text << '"';
}

TEST(ParseRecordCount, IgnoresBytesOutsideTheCount) {
    std::string h = "9" + std::string("42        ") + "7777777777";
    EXPECT_EQ(parseRecordCount(reinterpret_cast<const std::uint8_t*>(h.data())), 42);
}

TEST(FormatNameHeader, WritesTheCountWithItsSignPosition) {
    EXPECT_EQ(formatNameHeader(1234), " 1234      0         ");
    EXPECT_EQ(formatNameHeader(1234).size(), 21u);
    EXPECT_EQ(formatNameHeader(0), " 0         0         ");
    EXPECT_EQ(formatNameHeader(65535), " 65535     0         ");
    for (std::int32_t count : {0, 1, 1234, 65535}) {
        std::string h = formatNameHeader(count);
        EXPECT_EQ(parseRecordCount(reinterpret_cast<const std::uint8_t*>(h.data())), count);
    }
}

TEST(ReadRecordCount, ReadsTheHeaderOfAFile) {
    testing::TempDir dir;
    dir.write("INDIV2.DAT", header("  77") + std::string(200, 'r'));
    dir.write("SHORT.DAT", "X12");
    std::int32_t count = -1;
    ASSERT_TRUE(readRecordCount(systemFileSystem(), dir.file("INDIV2.DAT"), &count));
    EXPECT_EQ(count, 77);

    Status s = readRecordCount(systemFileSystem(), dir.file("SHORT.DAT"), &count);
    EXPECT_EQ(s.code(), Status::Code::badData);
    EXPECT_EQ(s.message(), dir.file("SHORT.DAT") + " is too short to hold its header record");

    s = readRecordCount(systemFileSystem(), dir.file("MARR2.DAT"), &count);
    EXPECT_EQ(s.code(), Status::Code::notFound);
    EXPECT_NE(s.message().find(dir.file("MARR2.DAT")), std::string::npos);
}

}  // namespace
}  // namespace tolmir
