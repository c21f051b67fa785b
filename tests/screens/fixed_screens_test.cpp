// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/fixed_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "input/pointer.h"
#include "input/start_input.h"
#include "screens/kept_lines.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;

class FixedScreensTest : public ::testing::Test {
  protected:
    FixedScreensTest() { startInput(cb); }
    ScriptedConsole console;
    ControlBlock cb;
};

TEST_F(FixedScreensTest, WarningTextsColoursAndButtons) {
    console.backend.add({key(scan::f1)});
    ASSERT_EQ(showWarning(14, 4, cb), 0);
    const ScreenBuffer& s = console.screen();
    EXPECT_EQ(console.row(2),
              std::string(10, ' ') + "Quentivarro for Personal Ancestral File (tm), Version 7.0");
    EXPECT_EQ(cellText(s, 5, 10, 19), "W A R N I N G ! ! !");
    EXPECT_EQ(cellText(s, 5, 50, 19), "W A R N I N G ! ! !");
    EXPECT_EQ(cellText(s, 6, 30, 19), "W A R N I N G ! ! !");
    EXPECT_EQ(cellText(s, 7, 50, 19), "W A R N I N G ! ! !");
    EXPECT_EQ(s.at(5, 10).attr, 0xCE);  // yellow on red, blinking
    EXPECT_EQ(s.at(11, 5).attr, 0x4E);
    EXPECT_EQ(cellText(s, 11, 5, 66),
              "This program will access and write to your Personal Ancestral File");
    EXPECT_EQ(cellText(s, 17, 15, 48), "HAVE YOU MADE A BACK UP OR ARE YOU USING A COPY?");
    EXPECT_EQ(cellText(s, 20, 14, 52), "Push the F1 key to continue, any other key to abort.");
    EXPECT_EQ(cellText(s, 23, 10, 11), "  Proceed  ");
    EXPECT_EQ(cellText(s, 23, 60, 11), "    Quit   ");
    for (int row = 22; row <= 24; ++row) {
        EXPECT_EQ(s.at(row, 10).attr, 0x6C);  // light red on brown
        EXPECT_EQ(s.at(row, 70).attr, 0x6C);
    }
    EXPECT_EQ(s.at(23, 21).attr, 0x4E);
    EXPECT_EQ(pointerShown(), 0);
}

TEST_F(FixedScreensTest, WarningAnswers) {
    struct Case {
        const char* what;
        Script input;
        int expected;
    };
    const std::vector<Case> cases = {
        {"Enter aborts", key(scan::enter, 13), -1},
        {"Esc aborts", key(scan::esc, 27), -1},
        {"a letter aborts", text("y"), -1},
        {"F2 aborts", key(60), -1},
        {"a click between the buttons and on row 21 waits; Proceed proceeds",
         Script{press(23, 40)[0], release(23, 40)[0], press(21, 15)[0], release(21, 15)[0],
                press(23, 20)[0], release(23, 20)[0]},
         0},
        {"the right button alone waits; Quit quits",
         Script{press(22, 15, 2)[0], release(22, 15)[0], press(24, 60)[0], release(24, 60)[0]}, -1},
        {"held on Proceed: answers after the release",
         Script{press(22, 10)[0], waitTicks(30)[0], move(22, 11)[0], release(22, 11)[0]}, 0},
    };
    for (const Case& c : cases) {
        console.backend.add(c.input);
        EXPECT_EQ(showWarning(14, 4, cb), c.expected) << c.what;
        EXPECT_EQ(console.backend.pending(), 0u) << c.what;
    }
}

TEST_F(FixedScreensTest, TitleScreenLeavesRow25BlankAndDoesNotScroll) {
    drawTitleScreen();
    const ScreenBuffer& s = console.screen();
    EXPECT_EQ(s.at(1, 1).ch, 178);
    EXPECT_EQ(s.at(20, 80).ch, 178);
    EXPECT_EQ(cellText(s, 3, 31, 17), " * Quentivarro * ");
    EXPECT_EQ(cellText(s, 6, 25, 30), "  Version 7.0 (December 1994) ");
    EXPECT_EQ(s.at(3, 31).attr, 0x0E);
    for (int row = 21; row <= 25; ++row) EXPECT_EQ(console.row(row), "") << row;
    EXPECT_EQ(s.at(25, 80).attr, 0x07);
    EXPECT_EQ(currentAttribute(), 0x07);
}

TEST_F(FixedScreensTest, BannerLeavesTheCursorOnRow6) {
    drawBanner();
    EXPECT_EQ(console.screen().at(5, 80).ch, 178);
    EXPECT_EQ(cellText(console.screen(), 2, 31, 17), " * Quentivarro * ");
    EXPECT_EQ(console.row(6), "");
    EXPECT_EQ(cursorRow(), 6);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(FixedScreensTest, FinishTextNamesTheDirectoryWithoutItsFinalSlash) {
    struct Case {
        std::string directory;
        std::string firstLine;
    };
    const std::vector<Case> cases = {
        {"A:/", "TOLMIR has finished.  Check the results with TAMBO A:."},
        {"/", "TOLMIR has finished.  Check the results with TAMBO."},
        {"/home/ann/paf/", "TOLMIR has finished.  Check the results with TAMBO /home/ann/paf."},
    };
    for (const Case& c : cases) {
        showFinishText(c.directory, "tolmir.rpt");
        EXPECT_EQ(console.row(7), c.firstLine);
        EXPECT_EQ(console.row(12), "The changes made are listed at the end of tolmir.rpt.");
        EXPECT_EQ(console.row(13), "If you have any questions, read the TOLMIRxx.DOC file.");
        ASSERT_EQ(keptLines().size(), 7u);
        EXPECT_EQ(keptLines()[0], c.firstLine);
    }
}

TEST_F(FixedScreensTest, StopMessageUnderTheBanner) {
    showStopMessage();
    EXPECT_EQ(console.row(7), "TOLMIR has stopped processing at your direction.  You will need to");
    EXPECT_EQ(console.row(9), "been no changes made to any of your PAF files.");
    EXPECT_EQ(keptLines().size(), 3u);
}

}  // namespace
}  // namespace tolmir
