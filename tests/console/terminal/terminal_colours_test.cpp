// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>

namespace tolmir {
namespace {

// Curses (ANSI) numbers of the PC's eight dark colours, blue first on the PC.
constexpr short ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

TEST(TerminalColoursTest, SixteenColoursGiveEachCombinationItsPair) {
    TerminalColours colours(true, 256, 65536);
    ASSERT_EQ(colours.pairCount(), 128);
    std::set<short> seen;
    for (int attr = 0; attr < 256; ++attr) {
        auto style = colours.style(static_cast<std::uint8_t>(attr));
        EXPECT_FALSE(style.bold);
        EXPECT_EQ(style.blink, attr >= 128);
        ASSERT_GE(style.pair, 1);
        ASSERT_LE(style.pair, 128);
        auto pair = colours.pairColours(style.pair);
        int fg = attr & 15;
        EXPECT_EQ(pair.foreground, ansiOrder[fg & 7] + (fg >= 8 ? 8 : 0)) << attr;
        EXPECT_EQ(pair.background, ansiOrder[(attr >> 4) & 7]) << attr;
        seen.insert(style.pair);
    }
    EXPECT_EQ(seen.size(), 128u);
}

TEST(TerminalColoursTest, EightColoursShowBrightAsBold) {
    TerminalColours colours(true, 8, 64);
    ASSERT_EQ(colours.pairCount(), 63);
    for (int attr = 0; attr < 256; ++attr) {
        auto style = colours.style(static_cast<std::uint8_t>(attr));
        int fg = attr & 15;
        EXPECT_EQ(style.bold, fg >= 8) << attr;
        EXPECT_EQ(style.blink, attr >= 128);
        ASSERT_GE(style.pair, 0);
        ASSERT_LE(style.pair, 63);
        // Pair 0 is the terminal's grey on black and cannot be changed.
        auto pair =
            style.pair == 0 ? TerminalColours::PairColours{7, 0} : colours.pairColours(style.pair);
        EXPECT_EQ(pair.foreground, ansiOrder[fg & 7]) << attr;
        EXPECT_EQ(pair.background, ansiOrder[(attr >> 4) & 7]) << attr;
    }
    EXPECT_EQ(colours.style(0x07).pair, 0);
}

TEST(TerminalColoursTest, WithoutColourBackgroundsAreReverse) {
    TerminalColours colours(false, 0, 0);
    EXPECT_EQ(colours.pairCount(), 0);
    EXPECT_EQ(colours.style(0x07), (TerminalColours::Style{0, false, false, false}));
    EXPECT_EQ(colours.style(0x1F), (TerminalColours::Style{0, true, false, true}));
    EXPECT_EQ(colours.style(0xCE), (TerminalColours::Style{0, true, true, true}));
}

}  // namespace
}  // namespace tolmir
