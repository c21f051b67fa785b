// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmir {
namespace {

TEST(Cp437Text, NamesAsUtf8AndBack) {
    EXPECT_EQ(cp437TextToUtf8("M\x81ller"), "Müller");
    EXPECT_EQ(cp437TextToUtf8("\x8Fstr\x94m \x80"
                              "elik Acu\xA4"
                              "a"),
              "Åström Çelik Acuña");
    // The screen shows 0 and 255 as blanks; in text they stay apart from the blank.
    EXPECT_EQ(cp437ToUtf8(std::string("\0\xFF", 2)), "  ");
    EXPECT_EQ(cp437TextToUtf8(std::string("\0\xFF", 2)), std::string("\0\xC2\xA0", 3));
    EXPECT_EQ(cp437TextToUtf8("\x01\x7F\xDB"), "☺⌂█");

    std::string every;
    for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
    std::string back;
    Utf8Fault fault;
    ASSERT_TRUE(utf8ToCp437(cp437TextToUtf8(every), &back, &fault));
    EXPECT_EQ(back, every);
}

TEST(Cp437Text, AsciiIsItselfControlsIncluded) {
    std::string ascii;
    for (int code = 0; code < 128; ++code) ascii += static_cast<char>(code);
    std::string out;
    Utf8Fault fault;
    ASSERT_TRUE(utf8ToCp437(ascii, &out, &fault));
    EXPECT_EQ(out, ascii);
    ASSERT_TRUE(utf8ToCp437("edit\tMueller\tMüller\r", &out, &fault));
    EXPECT_EQ(out, "edit\tMueller\tM\x81ller\r");
}

struct FaultCase {
    const char* what;
    std::string text;
    Utf8Fault::Kind kind;
    std::size_t offset, length;
    char32_t character;
};

class Cp437Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Cp437Faults, StopAtTheFirstAndSayWhere) {
    const FaultCase& c = GetParam();
    std::string out;
    Utf8Fault fault;
    ASSERT_FALSE(utf8ToCp437(c.text, &out, &fault)) << c.what;
    EXPECT_EQ(fault.kind, c.kind) << c.what;
    EXPECT_EQ(fault.offset, c.offset) << c.what;
    EXPECT_EQ(fault.length, c.length) << c.what;
    if (c.kind == Utf8Fault::Kind::noCode) {
        EXPECT_EQ(fault.character, c.character) << c.what;
    }
}

using Kind = Utf8Fault::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp437Faults,
    ::testing::Values(
        FaultCase{"a code page 437 byte", "M\x81ller", Kind::notUtf8, 1, 1, 0},
        FaultCase{"a lead byte cut short", "ab\xC3", Kind::notUtf8, 2, 1, 0},
        FaultCase{"a three-byte form cut short", "\xE2\x82x", Kind::notUtf8, 0, 2, 0},
        FaultCase{"an overlong slash", "\xC0\xAF", Kind::notUtf8, 0, 1, 0},
        FaultCase{"an overlong three-byte form", "\xE0\x80\xAF", Kind::notUtf8, 0, 3, 0},
        FaultCase{"a surrogate", "x\xED\xA0\x80", Kind::notUtf8, 1, 3, 0},
        FaultCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", Kind::notUtf8, 0, 4, 0},
        FaultCase{"a letter the code page lacks", "Łukasz", Kind::noCode, 0, 2, 0x141},
        FaultCase{"the euro sign after a name", "Müller €", Kind::noCode, 8, 3, 0x20AC},
        FaultCase{"an accent apart from its letter", "Mu\xCC\x88ller", Kind::noCode, 2, 2, 0x308}));

}  // namespace
}  // namespace tolmir
