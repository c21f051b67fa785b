// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/pointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "input/start_input.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

TEST(PointerShown, IsASwitchNotACounter) {
    testing::ScriptedConsole console;
    ControlBlock cb;
    startInput(cb);
    EXPECT_EQ(pointerShown(), 0);
    showPointer();
    showPointer();
    EXPECT_EQ(pointerShown(), -1);
    hidePointer();
    EXPECT_EQ(pointerShown(), 0);
}

TEST(PointerShown, StaysHiddenWithoutADevice) {
    testing::ScriptedConsole console(false);
    ControlBlock cb;
    startInput(cb);
    showPointer();
    EXPECT_EQ(pointerShown(), 0);
}

struct HitCase {
    const char* name;
    std::vector<Region> regions;
    int first, last;
    int expected;
};

class HitTestTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTestTest, FindsTheRegionUnderThePointer) {
    const HitCase& c = GetParam();
    testing::ScriptedConsole console;
    ControlBlock cb;
    startInput(cb);
    cb.eventChar = 5;   // row
    cb.eventCode = 10;  // column
    cb.firstRegion = static_cast<std::int16_t>(c.first);
    cb.lastRegion = static_cast<std::int16_t>(c.last);
    EXPECT_EQ(hitTest(c.regions, cb), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, HitTestTest,
    ::testing::Values(HitCase{"second", {{3, 4, 1, 80}, {5, 5, 10, 10}}, 1, 2, 2},
                      HitCase{"endMarkerFirst", {{0, 9, 1, 80}, {5, 5, 10, 10}}, 1, 2, 0},
                      HitCase{"rangeClampedToList", {{3, 4, 1, 80}, {5, 5, 10, 10}}, -3, 40, 2},
                      HitCase{"outsideTheRange", {{3, 4, 1, 80}, {5, 5, 10, 10}}, 1, 1, 0},
                      HitCase{"firstOfOverlapping", {{1, 25, 1, 80}, {5, 5, 10, 10}}, 1, 2, 1},
                      HitCase{"none", {{1, 4, 1, 80}, {6, 25, 1, 80}}, 1, 2, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HitTest, AnswersMinusOneWithoutADevice) {
    testing::ScriptedConsole console(false);
    ControlBlock cb;
    startInput(cb);
    const Region regions[] = {{1, 25, 1, 80}};
    cb.firstRegion = 1;
    cb.lastRegion = 1;
    EXPECT_EQ(hitTest(regions, cb), -1);
}

TEST(ReadPointer, ReadsThePointerWithoutTakingAKey) {
    testing::ScriptedConsole console;
    ControlBlock cb;
    startInput(cb);
    console.backend.add({press(9, 12, 3), text("k")});
    EXPECT_EQ(readPointer(cb), 3);
    EXPECT_EQ(cb.eventLeft, 1);
    EXPECT_EQ(cb.eventRight, 2);
    EXPECT_EQ(cb.eventChar, 9);
    EXPECT_EQ(cb.eventCode, 12);
    EXPECT_EQ(readPointer(cb), 3);
    EXPECT_EQ(console.backend.pending(), 1u);
}

TEST(WaitButtonsReleased, EndsAtAKeyWhenTheReleaseWasLost) {
    testing::ScriptedConsole console;
    ControlBlock cb;
    startInput(cb);
    console.backend.add({press(9, 12), text("k")});
    readPointer(cb);
    waitButtonsReleased();
    EXPECT_EQ(console.backend.pending(), 1u);
    EXPECT_EQ(readPointer(cb), 0);
}

}  // namespace
}  // namespace tolmir
