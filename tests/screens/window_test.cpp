// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "input/pointer.h"
#include "input/start_input.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;

// Each line's hot key is its leading digit; the last line has 0, so its hot key differs from its
// position, 5.
std::vector<std::string> directoryLines() {
    return {"1.  A:                        ", "2.  B:                        ",
            "3.  C:\\PAF\\DATA              ", "4.  Other                     ",
            "0.  Return to System         "};
}

class WindowTest : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the scripted console is already in place
    // when startInput is called.
    WindowTest() { startInput(cb); }

    // showWindow overwrites setup.selection with the answer. The spec is built afresh for each
    // call, so no selection carries over to the next menu.
    int menu(const std::vector<std::string>& lines, int selection = 1) {
        WindowSpec setup = menuWindowSpec();
        setup.left = 20;
        setup.selection = static_cast<std::int16_t>(selection);
        showWindow(setup, lines, " Where is NAME2.DAT located? ", menuFooter(), cb);
        return setup.selection;
    }

    ScriptedConsole console;
    ControlBlock cb;
};

// The footer's 34 characters are the widest text; a blank and a frame column on either side make
// 38, which is columns 20 to 57. Five lines below the top frame on row 8 put the bottom frame on
// row 14.
TEST_F(WindowTest, DirectoryMenuSpansColumns20To57WithCentredTitleAndFooter) {
    console.backend.add({key(scan::enter, 13)});
    menu(directoryLines());
    const std::string top = cellText(console.screen(), 8, 20, 38);
    EXPECT_EQ(top[0], '\xC9');
    EXPECT_EQ(top[37], '\xBB');
    EXPECT_EQ(cellText(console.screen(), 8, 24, 29), " Where is NAME2.DAT located? ");
    EXPECT_EQ(cellText(console.screen(), 14, 22, 13), " <Character> ");
    EXPECT_EQ(console.screen().at(14, 57).ch, 0xBC);
    EXPECT_EQ(console.screen().at(14, 58).ch, ' ');  // nothing drawn beyond column 57
    EXPECT_EQ(menuFooter().size(), 34u);
    // Line 1 in the bar colours, the others in the text colours, the blank beside in text.
    EXPECT_EQ(console.screen().at(9, 22).attr, 0x0F);
    EXPECT_EQ(console.screen().at(9, 21).attr, 0x70);
    EXPECT_EQ(console.screen().at(10, 22).attr, 0x70);
    EXPECT_EQ(console.screen().at(9, 20).attr, 0x7E);
}

TEST_F(WindowTest, KeysMoveAndChoose) {
    struct Case {
        const char* what;
        Script keys;
        int start;
        int expected;
    };
    // The expected value is a position, not a character: hot key 0 answers 5. The cases with an
    // ignored key go on to Enter, which shows that the menu was still waiting.
    const std::vector<Case> cases = {
        {"Enter at once chooses the start", key(scan::enter, 13), 3, 3},
        {"a start out of range is item 1", key(scan::enter, 13), 9, 1},
        {"Up on the first item stays", Script{key(scan::up)[0], key(scan::enter, 13)[0]}, 1, 1},
        {"Down on the last stays", Script{key(scan::down)[0], key(scan::enter, 13)[0]}, 5, 5},
        {"Down then Enter", Script{key(scan::down)[0], key(scan::enter, 13)[0]}, 1, 2},
        {"Esc answers -1", key(scan::esc, 27), 4, -1},
        {"a hot key chooses at once", text("0"), 1, 5},
        {"a digit that is no hot key does nothing",
         Script{text("7")[0], key(scan::up)[0], key(scan::enter, 13)[0]}, 2, 1},
        {"other extended keys are ignored", Script{key(scan::pgDn)[0], key(scan::enter, 13)[0]}, 2,
         2},
    };
    for (const Case& c : cases) {
        console.backend.add(c.keys);
        EXPECT_EQ(menu(directoryLines(), c.start), c.expected) << c.what;
        EXPECT_EQ(console.backend.pending(), 0u) << c.what;
    }
}

TEST_F(WindowTest, HotKeysTakeTheFirstCharacterNotTakenAndLowerCaseMatches) {
    const std::vector<std::string> lines = {"1. first", "1. second", "  apple"};
    console.backend.add({text(".")});
    EXPECT_EQ(menu(lines), 2);
    console.backend.add({text("a")});
    EXPECT_EQ(menu(lines), 3);
}

TEST_F(WindowTest, MovingTheBarRedrawsTheOldItem) {
    console.backend.add({key(scan::down), key(scan::esc, 27)});
    menu(directoryLines());
    EXPECT_EQ(console.screen().at(9, 22).attr, 0x70);
    EXPECT_EQ(console.screen().at(10, 22).attr, 0x0F);
}

TEST_F(WindowTest, OneLineMenu) {
    const std::vector<std::string> lines = {"1.  Only"};
    console.backend.add({key(scan::up), key(scan::down), key(scan::enter, 13)});
    EXPECT_EQ(menu(lines), 1);
    console.backend.add({text("1")});
    EXPECT_EQ(menu(lines), 1);
}

TEST_F(WindowTest, PointerChoosesAnItemRowAndWaitsForTheRelease) {
    // The frame (column 20) and the right button alone do nothing; row 11 is item 3.
    console.backend.add({press(10, 20), release(10, 20), press(12, 30, 2), release(12, 30),
                         press(11, 30), move(11, 31), release(11, 31)});
    EXPECT_EQ(menu(directoryLines()), 3);
    // An empty queue shows that the move and the release were read too, so no stray release is
    // left for whoever reads input next.
    EXPECT_EQ(console.backend.pending(), 0u);
    EXPECT_EQ(pointerShown(), 0);
    EXPECT_EQ(cb.boxTop, 1);
    EXPECT_EQ(cb.boxLeft, 1);
    EXPECT_EQ(cb.boxBottom, 25);
    EXPECT_EQ(cb.boxRight, 80);
}

TEST_F(WindowTest, CursorGoesBackHidden) {
    // The cursor is visible before the call; afterwards its position is back but it stays hidden.
    placeCursor(3, 7, true, 6, 7);
    console.backend.add({key(scan::enter, 13)});
    menu(directoryLines());
    EXPECT_EQ(cursorRow(), 3);
    EXPECT_EQ(cursorColumn(), 7);
    EXPECT_FALSE(console.screen().cursor.visible);
}

TEST_F(WindowTest, MessageWindowReturnsAtOnceAndModeOneReturnsTheKey) {
    WindowSpec setup = messageWindowSpec();
    setup.left = 30;
    // 9 is a telltale start value that the call must replace with 0.
    setup.selection = 9;
    const std::vector<std::string> line = {"Gathering information"};
    showWindow(setup, line, "", "", cb);  // no input in the script: it must not wait
    EXPECT_EQ(setup.selection, 0);
    EXPECT_EQ(console.row(22), std::string(29, ' ') + "│ Gathering information │");
    EXPECT_EQ(console.screen().at(22, 32).attr, 0x1F);
    EXPECT_EQ(console.screen().at(21, 30).attr, 0x1E);

    setup.mode = 1;
    console.backend.add({key(scan::f1)});
    showWindow(setup, line, "", "", cb);
    // The answer holds the scan code in the high byte and the character in the low one: F1 has
    // scan code 59 and character 0.
    EXPECT_EQ(setup.selection, 256 * 59);
}

TEST_F(WindowTest, WindowTouchingColumn80AndRow25IsDrawn) {
    WindowSpec setup = messageWindowSpec();
    const std::vector<std::string> line = {"xy"};
    // Two text columns plus a blank and a frame column on each side take 6 columns, 75 to 80. One
    // line with its frame takes rows 23 to 25.
    setup.left = 80 - 2 - 3;
    setup.top = 23;
    showWindow(setup, line, "", "", cb);
    EXPECT_EQ(console.screen().at(23, 80).ch, 0xBF);
    EXPECT_EQ(console.screen().at(25, 80).ch, 0xD9);
    EXPECT_EQ(console.row(1), "");  // nothing scrolled
}

TEST_F(WindowTest, TitleOrFooterWiderThanTheLinesWidensTheWindow) {
    WindowSpec setup = messageWindowSpec();
    setup.left = 1;
    const std::vector<std::string> line = {"x"};
    showWindow(setup, line, "", "a footer of 20 chars", cb);
    // The 20-character footer and the 4 columns around it make the window 24 wide, so from column
    // 1 its right corner falls on 24.
    EXPECT_EQ(console.screen().at(21, 24).ch, 0xBF);
}

using WindowDeathTest = WindowTest;

// EXPECT_EXIT runs each call in a child process, so the exit does not end the test program. Left
// at 76 would put the right frame on column 81, and top at 24 the bottom frame on row 26.
TEST_F(WindowDeathTest, LayoutErrorsEndTheProgramWithTheirMessage) {
    const std::vector<std::string> line = {"xy"};
    WindowSpec right = messageWindowSpec();
    right.left = 80 - 2 - 2;
    EXPECT_EXIT(showWindow(right, line, "", "", cb), ::testing::ExitedWithCode(1),
                "Error: Windows - part of window is off screen");
    WindowSpec low = messageWindowSpec();
    low.left = 1;
    low.top = 24;
    EXPECT_EXIT(showWindow(low, line, "", "", cb), ::testing::ExitedWithCode(1),
                "Error: Windows - part of window is off screen");
    WindowSpec edge = messageWindowSpec();
    edge.left = 1;
    edge.edgeStyle = 3;
    EXPECT_EXIT(showWindow(edge, line, "", "", cb), ::testing::ExitedWithCode(1),
                "Error: Windows - Edge line type incorrect");
    const std::vector<std::string> none;
    // The edge style is still the wrong 3 here, yet the message is about the text array, so the
    // empty array must be checked first.
    EXPECT_EXIT(showWindow(edge, none, "", "", cb), ::testing::ExitedWithCode(1),
                "Error: Windows - text array dimensioned incorrectly");
}

TEST_F(WindowDeathTest, MenuLineWithNoFreeCharacterEndsTheProgram) {
    // Case does not count: the first line takes A, the second is left with B, and the third finds
    // both of its letters taken.
    const std::vector<std::string> lines = {"ab", "AB", "ba"};
    EXPECT_EXIT(menu(lines), ::testing::ExitedWithCode(1), "Error: Windows - No unique character");
}

}  // namespace
}  // namespace tolmir
