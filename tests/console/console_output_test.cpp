// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "console/console.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;

struct ColourCase {
    int foreground;
    int background;
    int attribute;
};

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, MakesTheAttributeByte) {
    ScriptedConsole console;
    setColours(GetParam().foreground, GetParam().background);
    EXPECT_EQ(currentAttribute(), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ColourTest,
                         ::testing::Values(ColourCase{7, 0, 0x07},
                                           ColourCase{30, 4, 0xCE},  // blinking yellow on red
                                           ColourCase{14, 1, 0x1E},  // yellow on blue
                                           ColourCase{0, 7, 0x70},
                                           ColourCase{15, 12, 0x4F},  // background mod 8
                                           ColourCase{16, 0, 0x80}));

TEST(ConsoleOutput, ClearScreenFillsWithBlanksInTheCurrentColours) {
    ScriptedConsole console;
    placeCursor(10, 20, false, 6, 7);
    setColours(14, 1);
    clearScreen();
    for (const Cell& cell : console.screen().cells) ASSERT_EQ(cell, (Cell{' ', 0x1E}));
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST(ConsoleOutput, WritingTheLastCellOfTheScreenDoesNotScroll) {
    ScriptedConsole console;
    placeCursor(1, 1, false, 6, 7);
    writeAtCursor("top", false);
    placeCursor(25, 78, false, 6, 7);
    setColours(15, 4);
    writeAtCursor("xyz", false);

    EXPECT_EQ(console.row(1), "top");
    EXPECT_EQ(console.row(25), std::string(77, ' ') + "xyz");
    EXPECT_EQ(console.screen().at(25, 80), (Cell{'z', 0x4F}));
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 80);

    // Further text and a line end stay on the last row.
    writeAtCursor("!", true);
    EXPECT_EQ(console.row(1), "top");
    EXPECT_EQ(console.screen().at(25, 80).ch, '!');
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 1);
}

struct WriteCase {
    const char* name;
    int row, column;
    std::string text;
    bool endLine;
    int endRow, endColumn;
};

class WriteAtCursorTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAtCursorTest, MovesTheCursor) {
    const WriteCase& c = GetParam();
    ScriptedConsole console;
    placeCursor(c.row, c.column, false, 6, 7);
    writeAtCursor(c.text, c.endLine);
    EXPECT_EQ(cursorRow(), c.endRow);
    EXPECT_EQ(cursorColumn(), c.endColumn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAtCursorTest,
    ::testing::Values(WriteCase{"plain", 3, 5, "abc", false, 3, 8},
                      WriteCase{"lineEnd", 3, 5, "abc", true, 4, 1},
                      WriteCase{"emptyLineEnd", 3, 5, "", true, 4, 1},
                      WriteCase{"wrapsAtRowEnd", 3, 79, "abc", false, 4, 2},
                      WriteCase{"fillsTheRow", 3, 1, std::string(80, 'x'), false, 4, 1},
                      WriteCase{"lineEndOnLastRow", 25, 5, "abc", true, 25, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ConsoleOutput, WrappedTextContinuesOnTheNextRow) {
    ScriptedConsole console;
    placeCursor(3, 79, false, 6, 7);
    writeAtCursor("abcd", false);
    EXPECT_EQ(console.row(3), std::string(78, ' ') + "ab");
    EXPECT_EQ(console.row(4), "cd");
}

TEST(ConsoleOutput, PlaceCursorKeepsShapeAndVisibility) {
    ScriptedConsole console;
    placeCursor(12, 40, true, 1, 7);
    EXPECT_EQ(console.screen().cursor, (CursorState{12, 40, true, 1, 7}));
    placeCursor(30, 0, false, 6, 7);  // brought inside the screen
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 1);
}

// The tone asked of the device, about 55 ms a tick; a device that plays it has taken the
// pause, else the bell rings and the clock makes the pause.
TEST(ConsoleOutput, ToneSoundsWhereTheDeviceCanElseRingsTheBellAndPauses) {
    for (bool plays : {false, true}) {
        SCOPED_TRACE(plays ? "played" : "refused");
        ScriptedConsole console;
        console.backend.playTones(plays);
        tone(999, 1);
        tone(440, 3);
        const std::vector<std::pair<int, int>> asked{{999, 54}, {440, 164}};
        EXPECT_EQ(console.backend.tones(), asked);
        EXPECT_EQ(console.backend.bells(), plays ? 0 : 2);
        EXPECT_EQ(console.clock.ticksWaited(), plays ? 0u : 4u);
    }
}

}  // namespace
}  // namespace tolmir
