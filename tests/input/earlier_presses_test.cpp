// SPDX-License-Identifier: GPL-3.0-or-later
// A button held when a screen starts was pressed for the screen before it: it reads as up
// until it is released.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "input/pointer.h"
#include "input/poll_input.h"
#include "input/start_input.h"
#include "testing/scripted_console.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

class EarlierPressesTest : public ::testing::Test {
  protected:
    EarlierPressesTest() { startInput(cb); }

    void poll() {
        std::string key;
        pollInput(cb, key);
    }

    testing::ScriptedConsole console;
    ControlBlock cb;
};

TEST_F(EarlierPressesTest, AHeldButtonReadsAsUpUntilItsRelease) {
    console.backend.add({press(25, 5)});
    poll();
    ASSERT_EQ(cb.eventLeft, 1);  // the earlier screen's press

    ignoreEarlierPresses();
    console.backend.add({move(25, 6), release(25, 6), press(10, 12)});
    poll();
    EXPECT_EQ(cb.eventLeft, 0);
    EXPECT_EQ(cb.eventCode, 0);
    poll();
    EXPECT_EQ(cb.eventLeft, 0);
    poll();  // a new press after the release counts
    EXPECT_EQ(cb.eventLeft, 1);
    EXPECT_EQ(cb.eventChar, 10);
    EXPECT_EQ(cb.eventCode, 12);
}

TEST_F(EarlierPressesTest, AKeyThatEndsTheWaitForAReleaseLeavesTheButtonIgnored) {
    console.backend.add({press(25, 5)});
    poll();
    console.backend.add({text("x"), move(25, 70)});
    waitButtonsReleased();  // ended by the key
    poll();
    EXPECT_EQ(cb.eventChar, 'x');
    poll();  // the button still held, moved onto Quit: no press
    EXPECT_EQ(cb.eventLeft, 0);
    EXPECT_EQ(cb.eventCode, 0);
}

TEST_F(EarlierPressesTest, AStopSignalEndsTheWaitForARelease) {
    console.backend.add({press(25, 5)});
    poll();
    noteStopSignal(SIGTERM);
    waitButtonsReleased();  // with nothing more in the script: it would wait for ever
    forgetStopSignal();
    EXPECT_EQ(platform().pointer.buttons, 1);
}

}  // namespace
}  // namespace tolmir
