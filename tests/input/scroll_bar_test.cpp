// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/scroll_bar.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "console/key_codes.h"
#include "console/platform.h"
#include "input/start_input.h"
#include "testing/scripted_console.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

// A horizontal bar on the bottom edge of rows 5 to 10, columns 1 to 24: 22 bar cells,
// the first arrow at column 2, track cells 1 to 20 at columns 3 to 22, the last arrow at 23.
constexpr int barRow = 10;
constexpr int firstArrowColumn = 2;
constexpr int lastArrowColumn = 23;
constexpr int trackColumn(int k) {
    return 2 + k;
}

class ScrollBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        startInput(cb);
        cb.boxTop = 5;
        cb.boxLeft = 1;
        cb.boxBottom = 10;
        cb.boxRight = 24;
    }

    // The track cell that shows the thumb, 0 when none does.
    int thumbCell() {
        for (int k = 1; k <= 20; ++k) {
            if (console.screen().at(barRow, trackColumn(k)).ch == 178) return k;
        }
        return 0;
    }

    testing::ScriptedConsole console;
    ControlBlock cb;
};

struct ThumbCase {
    const char* name;
    std::int32_t items;
    std::int32_t target;  // negative: draw only
    int cell;
};

void PrintTo(const ThumbCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollBarThumb : public ScrollBarTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(ScrollBarThumb, StandsForTheTarget) {
    const ThumbCase& c = GetParam();
    std::int32_t items = c.items;
    std::int32_t target = c.target;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(thumbCell(), c.cell);
    EXPECT_EQ(target, c.target);  // drawing only leaves the target as it was
}

INSTANTIATE_TEST_SUITE_P(
    Placement, ScrollBarThumb,
    ::testing::Values(ThumbCase{"first", 100, -1, 1}, ThumbCase{"middle", 100, -50, 10},
                      ThumbCase{"last", 100, -100, 20}, ThumbCase{"nearZero", 100, -2, 1},
                      // 40 items on 20 cells: 2.5 and 3.5 cells round to the even cell
                      ThumbCase{"halfDown", 40, -5, 2}, ThumbCase{"halfUp", 40, -7, 4},
                      ThumbCase{"beyondTheCount", 100, -400, 20}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ScrollBarTest, DrawsArrowsTrackAndThumbInTheirColours) {
    std::int32_t items = 100;
    std::int32_t target = -50;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(console.row(barRow), " ←░░░░░░░░░▓░░░░░░░░░░→");
    const ScreenBuffer& s = console.screen();
    EXPECT_EQ(s.at(barRow, firstArrowColumn).attr, cb.currentAttr);
    EXPECT_EQ(s.at(barRow, trackColumn(1)).attr, cb.currentAttr);
    EXPECT_EQ(s.at(barRow, trackColumn(10)).attr, cb.markedAttr);
    EXPECT_EQ(s.at(barRow, lastArrowColumn).attr, cb.currentAttr);
}

TEST_F(ScrollBarTest, MovesTheThumbOfABarAlreadyShown) {
    std::int32_t items = 100;
    std::int32_t target = -50;
    scrollBar(cb, barBottom, items, target);
    target = -100;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(console.row(barRow), " ←░░░░░░░░░░░░░░░░░░░▓→");
}

TEST_F(ScrollBarTest, DrawsAVerticalBarOnTheRightEdge) {
    cb.boxTop = 1;
    cb.boxBottom = 6;  // 4 bar cells: rows 2 to 5
    std::int32_t items = 2;
    std::int32_t target = -2;
    scrollBar(cb, barRight, items, target);
    const ScreenBuffer& s = console.screen();
    EXPECT_EQ(s.at(2, 24).ch, 24);
    EXPECT_EQ(s.at(3, 24).ch, 176);
    EXPECT_EQ(s.at(4, 24).ch, 178);
    EXPECT_EQ(s.at(5, 24).ch, 25);
}

struct ClickCase {
    const char* name;
    int column;
    std::int32_t start;
    std::int32_t target;
    int rawButtons;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollBarClick : public ScrollBarTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ScrollBarClick, SetsTheTarget) {
    const ClickCase& c = GetParam();
    console.backend.add({press(barRow, c.column), release(barRow, c.column)});
    std::int32_t items = 100;
    std::int32_t target = c.start;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(cb.rawButtons, c.rawButtons);
    EXPECT_EQ(console.backend.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ScrollBarClick,
    ::testing::Values(ClickCase{"trackCell1", trackColumn(1), 30, 1, 0},
                      ClickCase{"trackCell10", trackColumn(10), 30, 50, 0},
                      ClickCase{"trackCell20", trackColumn(20), 30, 100, 0},
                      ClickCase{"firstArrowAtTheFirstItem", firstArrowColumn, 1, 1, -1},
                      ClickCase{"firstArrow", firstArrowColumn, 30, 29, -1},
                      ClickCase{"lastArrow", lastArrowColumn, 30, 31, 1},
                      ClickCase{"lastArrowAtTheLastItem", lastArrowColumn, 100, 100, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ScrollBarTest, DragFollowsThePointerEvenOffTheBar) {
    // Given a press on track cell 2, a move along the bar and then far above it
    console.backend.add({press(barRow, trackColumn(2)), move(barRow, trackColumn(8)),
                         move(1, trackColumn(15)), release(1, trackColumn(15))});
    std::int32_t items = 100;
    std::int32_t target = 10;
    scrollBar(cb, barBottom, items, target);
    // Then the thumb and the target follow to cell 15
    EXPECT_EQ(target, 75);
    EXPECT_EQ(thumbCell(), 15);
    EXPECT_EQ(cb.rawButtons, 0);
}

TEST_F(ScrollBarTest, AStopSignalEndsADragWhoseReleaseNeverComes) {
    // Given a press on the track whose release never comes (the terminal went away)
    console.backend.add({press(barRow, trackColumn(2)), move(barRow, trackColumn(8))});
    std::int32_t items = 100;
    std::int32_t target = 10;
    noteStopSignal(SIGHUP);
    scrollBar(cb, barBottom, items, target);  // with nothing more in the script: for ever
    forgetStopSignal();
    // Then the drag gave way with the button still down, for the caller to end the run
    EXPECT_EQ(platform().pointer.buttons, 1);
}

TEST_F(ScrollBarTest, HoldOnAnArrowStepsOncePerCallAndReturnsOnTheTick) {
    // Given the left button held on the last arrow for a long time
    console.backend.add(
        {press(barRow, lastArrowColumn), waitTicks(50), release(barRow, lastArrowColumn)});
    std::int32_t items = 100;
    std::int32_t target = 50;
    scrollBar(cb, barBottom, items, target);
    // Then the first call made one step and came back with the button still down
    EXPECT_EQ(target, 51);
    EXPECT_EQ(cb.rawButtons, 1);
    EXPECT_EQ(console.backend.pending(), 2u);
    // And the next call, still held, makes the next step
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(target, 52);
}

TEST_F(ScrollBarTest, AKeyDuringTheHoldIsLeftForTheCaller) {
    console.backend.add({press(barRow, firstArrowColumn), key(scan::esc, 27)});
    std::int32_t items = 100;
    std::int32_t target = 50;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(target, 49);
    EXPECT_EQ(console.backend.pending(), 1u);
}

TEST_F(ScrollBarTest, RightButtonAloneIsNoClick) {
    console.backend.add({press(barRow, lastArrowColumn, 2), release(barRow, lastArrowColumn)});
    std::int32_t items = 100;
    std::int32_t target = 50;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(target, 50);
    EXPECT_EQ(cb.rawButtons, 2);  // the raw buttons as last read
}

TEST_F(ScrollBarTest, BoxThreeColumnsWideDrawsNothing) {
    cb.boxRight = 3;
    const std::string before = console.row(barRow);
    std::int32_t items = 100;
    std::int32_t target = -5;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(console.row(barRow), before);
}

TEST_F(ScrollBarTest, BoxFourColumnsWideShowsArrowsAndIgnoresThePointer) {
    cb.boxRight = 4;
    console.backend.add({press(barRow, 3), release(barRow, 3)});
    std::int32_t items = 100;
    std::int32_t target = 7;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(console.row(barRow), " ←→");
    EXPECT_EQ(target, 7);
    EXPECT_EQ(cb.rawButtons, 0);
}

TEST_F(ScrollBarTest, ItemCountBelowOneBecomesOne) {
    std::int32_t items = 0;
    std::int32_t target = 1;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(items, 1);
    EXPECT_EQ(target, 1);
    EXPECT_EQ(thumbCell(), 1);
}

TEST_F(ScrollBarTest, DrawOnlyTakesNoInput) {
    console.backend.add({press(barRow, lastArrowColumn), release(barRow, lastArrowColumn)});
    std::int32_t items = 100;
    std::int32_t target = -50;
    scrollBar(cb, barBottom, items, target);
    EXPECT_EQ(target, -50);
    EXPECT_EQ(console.backend.pending(), 2u);
}

}  // namespace
}  // namespace tolmir
