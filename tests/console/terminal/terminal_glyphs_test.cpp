// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <cctype>

namespace tolmir {
namespace {

TEST(TerminalGlyphsTest, KnownGlyphs) {
    struct Case {
        int code;
        char32_t glyph;
    } cases[] = {
        {0, U' '},   {1, U'☺'},   {7, U'•'},   {13, U'♪'},  {24, U'↑'},  {25, U'↓'},  {26, U'→'},
        {27, U'←'},  {31, U'▼'},  {'A', U'A'}, {127, U'⌂'}, {128, U'Ç'}, {176, U'░'}, {177, U'▒'},
        {178, U'▓'}, {179, U'│'}, {196, U'─'}, {201, U'╔'}, {205, U'═'}, {219, U'█'}, {220, U'▄'},
        {221, U'▌'}, {222, U'▐'}, {223, U'▀'}, {225, U'ß'}, {227, U'π'}, {254, U'■'}, {255, U' '},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.glyph) << c.code;
    }
}

TEST(TerminalGlyphsTest, NoCodeShowsAsAControlCharacter) {
    for (int code = 0; code < 256; ++code) {
        char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && (glyph < 0x80 || glyph >= 0xA0)) << code;
    }
}

TEST(TerminalGlyphsTest, TypedCharactersMapBack) {
    for (int code = 32; code < 255; ++code) {
        if (code == 127) continue;
        char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_EQ(unicodeToCp437(glyph), code) << code;
    }
    EXPECT_EQ(unicodeToCp437(0x00A0), 255);
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
    EXPECT_EQ(unicodeToCp437(0x7F), -1);
}

TEST(TerminalGlyphsTest, FallbackIsReadable) {
    EXPECT_EQ(cp437Fallback(196).acs, 'q');
    EXPECT_EQ(cp437Fallback(205).acs, 'q');  // double lines become single ones
    EXPECT_EQ(cp437Fallback(186).acs, 'x');
    EXPECT_EQ(cp437Fallback(201).acs, 'l');
    EXPECT_EQ(cp437Fallback(188).acs, 'j');
    EXPECT_EQ(cp437Fallback(177).acs, 'a');
    EXPECT_EQ(cp437Fallback(219).acs, '0');
    EXPECT_EQ(cp437Fallback(24).acs, '-');
    EXPECT_EQ(cp437Fallback(130).ascii, 'e');
    EXPECT_EQ(cp437Fallback(165).ascii, 'N');
    EXPECT_EQ(cp437Fallback('x').ascii, 'x');
    EXPECT_EQ(cp437Fallback('x').acs, 0);
    // Every code but the blanks shows something visible.
    for (int code = 0; code < 256; ++code) {
        if (code == 0 || code == ' ' || code == 255) continue;
        FallbackGlyph glyph = cp437Fallback(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(glyph.acs != 0 || std::isgraph(static_cast<unsigned char>(glyph.ascii)))
            << code;
    }
}

}  // namespace
}  // namespace tolmir
