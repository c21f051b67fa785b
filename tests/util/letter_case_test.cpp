// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/letter_case.h"

#include <gtest/gtest.h>

#include <map>

namespace tolmir {
namespace {

// Every byte: a to z and A to Z always change, the eight accented pairs only with
// accents, and nothing else ever.
TEST(LetterCase, OnlyTheLettersWithBothCasesChange) {
    const std::map<int, int> accented = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                         {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
    std::map<int, int> smallOfCapital;
    for (auto [small, capital] : accented) smallOfCapital[capital] = small;
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const auto as = [](char x) { return static_cast<int>(static_cast<unsigned char>(x)); };
        int capital = code >= 'a' && code <= 'z' ? code - 32 : code;
        int small = code >= 'A' && code <= 'Z' ? code + 32 : code;
        EXPECT_EQ(as(capitalOf(c)), capital) << code;
        EXPECT_EQ(as(smallOf(c)), small) << code;
        if (accented.count(code)) capital = accented.at(code);
        if (smallOfCapital.count(code)) small = smallOfCapital.at(code);
        EXPECT_EQ(as(capitalOf(c, CaseLetters::withAccents)), capital) << code;
        EXPECT_EQ(as(smallOf(c, CaseLetters::withAccents)), small) << code;
    }
    EXPECT_EQ(capitals("m\x81ller garc\xA1"
                       "a",
                       CaseLetters::withAccents),
              "M\x9ALLER GARC\xA1"
              "A");
}

}  // namespace
}  // namespace tolmir
