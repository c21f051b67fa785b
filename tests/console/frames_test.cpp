// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/frames.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

class FramesTest : public ::testing::Test {
  protected:
    // Writes `text` at row 1 and presents the screen as `frame`.
    void draw(const char* text, Frame frame) {
        placeCursor(1, 1, false, 6, 7);
        writeAtCursor(text, false);
        presentScreen(frame);
    }
    std::string presented() { return cellText(console.backend.lastPresented(), 1, 1, 5); }

    testing::ScriptedConsole console;
};

TEST_F(FramesTest, WorkingFramesComeAtMostAboutThirtyTimesASecond) {
    draw("one  ", Frame::whileWorking);
    EXPECT_EQ(presented(), "one  ");
    console.clock.advanceMilliseconds(10);
    draw("two  ", Frame::whileWorking);
    EXPECT_EQ(presented(), "one  ");  // held back
    console.clock.advanceMilliseconds(30);
    draw("three", Frame::whileWorking);
    EXPECT_EQ(presented(), "three");
}

TEST_F(FramesTest, AFrameThatMustBeSeenComesRightAfterAnother) {
    draw("one  ", Frame::whileWorking);
    draw("two  ", Frame::whileWorking);
    draw("title", Frame::mustShow);
    EXPECT_EQ(presented(), "title");
    draw("wait ", Frame::waitingForInput);
    EXPECT_EQ(presented(), "wait ");
    EXPECT_EQ(console.backend.waitingPresents(), 1);
}

}  // namespace
}  // namespace tolmir
