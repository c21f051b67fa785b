// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/poll_input.h"

#include <gtest/gtest.h>

#include "input/pointer.h"
#include "input/start_input.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

class PollInputTest : public ::testing::Test {
  protected:
    void SetUp() override { startInput(cb); }

    // Polls until something is reported, as a screen does.
    void pollUntilEvent() {
        do {
            pollInput(cb, key);
        } while (cb.eventCode == 0 && cb.eventChar == 0);
    }

    testing::ScriptedConsole console;
    ControlBlock cb;
    std::string key;
};

struct KeyCase {
    const char* name;
    std::uint8_t scanCode, charCode, shift;
    int code, ch, shiftOut;
    std::string key;
};

class PollKeyTest : public PollInputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PollKeyTest, ReportsTheNormalisedKey) {
    const KeyCase& c = GetParam();
    console.backend.add(tolmir::key(c.scanCode, c.charCode, c.shift));
    pollUntilEvent();
    EXPECT_EQ(cb.eventCode, c.code);
    EXPECT_EQ(cb.eventChar, c.ch);
    EXPECT_EQ(cb.eventShift, c.shiftOut);
    EXPECT_EQ(cb.eventLeft, 0);
    EXPECT_EQ(cb.eventRight, 0);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(console.backend.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PollKeyTest,
    ::testing::Values(KeyCase{"letter", 30, 'a', 0, 30, 'a', 0, "a"},
                      KeyCase{"enter", 28, 13, 0, 28, 13, 0, "\r"},
                      KeyCase{"keypadEnter", 224, 13, 0, 28, 13, 0, "\r"},
                      KeyCase{"up", 72, 0, 0, 72, 0, 0, std::string("\0H", 2)},
                      KeyCase{"greyUp", 72, 224, 0, 72, 0, 0, std::string("\0H", 2)},
                      KeyCase{"alt1", 120, 0, 8, 2, 0, 8, std::string("\0\x02", 2)},
                      KeyCase{"alt0", 129, 0, 8, 11, 0, 8, std::string("\0\x0B", 2)},
                      KeyCase{"altF5", 108, 0, 8, 108, 0, 8, std::string("\0l", 2)},
                      KeyCase{"shiftBitsAbove15Dropped", 30, 'A', 0x62, 30, 'A', 2, "A"},
                      KeyCase{"ctrlBreak", 0, 0, 4, 70, 0, 4, std::string("\0F", 2)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PollInputTest, AKeyWhileAButtonIsHeldIsAKey) {
    console.backend.add({press(5, 10), text("x")});
    pollUntilEvent();
    EXPECT_EQ(cb.eventLeft, 1);
    pollInput(cb, key);
    EXPECT_EQ(cb.eventLeft, 0);
    EXPECT_EQ(cb.eventCode, 45);
    EXPECT_EQ(cb.eventChar, 'x');
    EXPECT_EQ(key, "x");
}

TEST_F(PollInputTest, ALeftPressReportsThePosition) {
    console.backend.add({press(7, 33), release(7, 33)});
    pollUntilEvent();
    EXPECT_EQ(cb.eventLeft, 1);
    EXPECT_EQ(cb.eventRight, 0);
    EXPECT_EQ(cb.eventCode, 33);
    EXPECT_EQ(cb.eventChar, 7);
    EXPECT_EQ(cb.rawButtons, 1);
    EXPECT_EQ(key, "");
    // The release is the next look.
    pollInput(cb, key);
    EXPECT_EQ(cb.eventLeft, 0);
    EXPECT_EQ(cb.eventCode, 0);
    EXPECT_EQ(cb.eventChar, 0);
}

TEST_F(PollInputTest, TheRightButtonAloneIsReportedAsRight) {
    console.backend.add({press(12, 40, 2), release(12, 40)});
    pollUntilEvent();
    EXPECT_EQ(cb.eventLeft, 0);
    EXPECT_EQ(cb.eventRight, 2);
    EXPECT_EQ(cb.eventCode, 40);
    EXPECT_EQ(cb.eventChar, 12);
}

TEST_F(PollInputTest, AHeldButtonStaysDownUntilItsRelease) {
    console.backend.add({press(3, 3), move(4, 6), waitTicks(2), release(4, 6)});
    pollUntilEvent();
    pollInput(cb, key);
    EXPECT_EQ(cb.eventChar, 4);
    EXPECT_EQ(cb.eventCode, 6);
    pollInput(cb, key);  // nothing new: the button is still held
    EXPECT_EQ(cb.eventLeft, 1);
    EXPECT_EQ(cb.eventChar, 4);
    waitButtonsReleased();
    EXPECT_EQ(readInputState(cb), 0);
}

TEST_F(PollInputTest, NothingWaitingShowsTheScreenAndReportsNothing) {
    console.backend.add({waitTicks(1), text("a")});
    pollInput(cb, key);
    EXPECT_EQ(cb.eventCode, 0);
    EXPECT_EQ(cb.eventChar, 0);
    EXPECT_EQ(key, "");
    EXPECT_EQ(console.backend.waitingPresents(), 1);
}

TEST_F(PollInputTest, ReadInputStateLeavesTheKeyWaiting) {
    console.backend.add(text("q"));
    EXPECT_EQ(readInputState(cb), 2);
    EXPECT_EQ(readInputState(cb), 2);
    EXPECT_EQ(console.backend.pending(), 1u);
    EXPECT_EQ(cb.eventChar, 'q');
}

TEST_F(PollInputTest, APressOutsideTheConfinementIsIgnored) {
    cb.boxTop = 5;
    cb.boxLeft = 10;
    cb.boxBottom = 10;
    cb.boxRight = 50;
    confinePointer(cb);
    console.backend.add({press(2, 2), release(2, 2), press(6, 20), move(20, 70)});
    pollUntilEvent();
    EXPECT_EQ(cb.eventChar, 6);
    EXPECT_EQ(cb.eventCode, 20);
    pollInput(cb, key);  // dragged out: held at the nearest cell inside
    EXPECT_EQ(cb.eventChar, 10);
    EXPECT_EQ(cb.eventCode, 50);
}

TEST(PollInputWithoutPointer, ReportsKeysOnly) {
    testing::ScriptedConsole console(false);
    ControlBlock cb;
    startInput(cb);
    std::string key;
    console.backend.add({press(5, 5), text("z")});
    pollInput(cb, key);
    EXPECT_EQ(cb.eventLeft, 0);
    EXPECT_EQ(cb.eventCode, 0);
    pollInput(cb, key);
    EXPECT_EQ(key, "z");
    EXPECT_EQ(readPointer(cb), 0);
    EXPECT_EQ(cb.eventChar, 1);
    EXPECT_EQ(cb.eventCode, 1);
}

TEST_F(PollInputTest, AnExhaustedScriptFailsTheWaitInsteadOfHanging) {
    console.backend.add(text("a"));
    pollUntilEvent();
    EXPECT_THROW(pollUntilEvent(), ScriptExhausted);
}

}  // namespace
}  // namespace tolmir
