// SPDX-License-Identifier: GPL-3.0-or-later
#include "doubles/screen_dump.h"

#include <gtest/gtest.h>

namespace tolmir {
namespace {

TEST(ScreenDump, ShowsGlyphsAsUtf8AndTrimsTrailingBlanks) {
    ScreenBuffer screen;
    const std::uint8_t codes[] = {218, 196, 191, ' ', 176, 'A', 0, 255, 24, ' '};
    for (int i = 0; i < 10; ++i) screen.at(2, i + 1).ch = codes[i];
    screen.at(3, 80).ch = 'z';
    const std::string dump = dumpScreen(screen);
    EXPECT_EQ(dump.substr(0, 1), "\n");
    EXPECT_EQ(dumpRow(screen, 2), "┌─┐ ░A  ↑");
    EXPECT_EQ(dumpRow(screen, 3), std::string(79, ' ') + "z");
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
    EXPECT_EQ(dumpRows(screen, 2, 3), "┌─┐ ░A  ↑\n" + std::string(79, ' ') + "z\n");
}

TEST(ScreenDump, AttributesAreTwoHexDigitsACell) {
    ScreenBuffer screen;
    screen.at(1, 2).attr = 0xCE;
    const std::string attrs = dumpAttributes(screen);
    EXPECT_EQ(attrs.substr(0, 6), "07CE07");
    EXPECT_EQ(attrs.size(), 25u * 161u);
}

}  // namespace
}  // namespace tolmir
