// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "input/start_input.h"
#include "support/library_error.h"
#include "support/screen_services.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

class ScreenTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        startInput(cb);
        cb.boxTop = 3;
        cb.boxLeft = 78;
    }
    testing::ScriptedConsole console;
    ControlBlock cb;
};

TEST_F(ScreenTextTest, WriteTextWrapsOntoTheNextRow) {
    cb.textAttr = 0x4E;
    writeText(cb, "abcde");
    EXPECT_EQ(console.row(3), std::string(77, ' ') + "abc");
    EXPECT_EQ(console.row(4), "de");
    EXPECT_EQ(console.screen().at(4, 2), (Cell{'e', 0x4E}));
}

TEST_F(ScreenTextTest, WriteTextWithoutAttributeKeepsTheColours) {
    console.screen().at(3, 78).attr = 0x1E;
    cb.textAttr = 0;
    writeText(cb, "x");
    EXPECT_EQ(console.screen().at(3, 78), (Cell{'x', 0x1E}));
}

TEST_F(ScreenTextTest, WriteTextStopsAtTheEndOfTheScreen) {
    cb.boxTop = 25;
    cb.boxLeft = 79;
    writeText(cb, "xyz");
    EXPECT_EQ(console.row(25), std::string(78, ' ') + "xy");
    EXPECT_EQ(console.row(1), "");
}

struct ReadCase {
    int mode;
    int length;
    std::string expected;
};

class ReadModeTest : public ScreenTextTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadModeTest, ReadsTheCellsAsTheModeSays) {
    cb.textAttr = 0x1E;
    writeText(cb, "abcd");
    cb.readMode = static_cast<std::int16_t>(GetParam().mode);
    cb.textLength = static_cast<std::int16_t>(GetParam().length);
    EXPECT_EQ(readScreenText(cb), GetParam().expected);
    EXPECT_EQ(libraryErrorCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadModeTest,
                         ::testing::Values(ReadCase{0, 3,
                                                    "a\x1E"
                                                    "b\x1E"
                                                    "c\x1E"},
                                           ReadCase{1, 3, "abc"},
                                           ReadCase{1, 4, "abcd"},  // across the row end
                                           ReadCase{2, 2, "\x1E\x1E"}, ReadCase{1, 0, ""}));

struct LimitCase {
    int mode;
    int length;
    std::size_t bytes;
    int error;
};

class ReadLimitTest : public ScreenTextTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ReadLimitTest, ReturnsAtMost1024Bytes) {
    cb.boxTop = 1;
    cb.boxLeft = 1;
    cb.readMode = static_cast<std::int16_t>(GetParam().mode);
    cb.textLength = static_cast<std::int16_t>(GetParam().length);
    EXPECT_EQ(readScreenText(cb).size(), GetParam().bytes);
    EXPECT_EQ(libraryErrorCode(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Limits, ReadLimitTest,
                         ::testing::Values(LimitCase{1, 1024, 1024, 0},
                                           LimitCase{1, 1025, 1024, -1}, LimitCase{0, 512, 1024, 0},
                                           LimitCase{0, 513, 1024, -1},
                                           LimitCase{2, 2000, 1024, -1}));

TEST_F(ScreenTextTest, ScreenCharAtReadsTheCell) {
    console.screen().at(25, 80).ch = 219;
    EXPECT_EQ(screenCharAt(25, 80), 219);
    EXPECT_EQ(screenCharAt(1, 1), ' ');
    EXPECT_EQ(screenCharAt(26, 1), 0);
}

}  // namespace
}  // namespace tolmir
