// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/screen_image.h"

#include <gtest/gtest.h>

#include "input/start_input.h"
#include "support/library_error.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

class ScreenImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        startInput(cb);
        cb.shadowAttr = 0;
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= 80; ++c) {
                console.screen().at(r, c) = Cell{static_cast<std::uint8_t>('A' + (r + c) % 26),
                                                 static_cast<std::uint8_t>(r)};
            }
        }
        original = console.screen();
    }
    void box(int top, int left, int bottom, int right) {
        cb.boxTop = static_cast<std::int16_t>(top);
        cb.boxLeft = static_cast<std::int16_t>(left);
        cb.boxBottom = static_cast<std::int16_t>(bottom);
        cb.boxRight = static_cast<std::int16_t>(right);
    }
    void clearScreenCells() {
        for (auto& cell : console.screen().cells) cell = Cell{};
    }

    testing::ScriptedConsole console;
    ControlBlock cb;
    ScreenBuffer original;
};

TEST_F(ScreenImageTest, TheBlockHoldsHeaderAndCells) {
    box(2, 3, 3, 5);  // 2 rows of 3 cells
    cb.imageTag = 7;
    const std::int16_t segment = saveScreen(cb);
    ASSERT_GT(segment, 0);
    EXPECT_EQ(cb.imageSegment, segment);
    EXPECT_EQ(cb.imageBytes, 48);  // (12 + 45) rounded down to 16
    const auto* block = screenImageAt(cb.imageSegment, cb.imageOffset);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->size(), 48u);
    const std::vector<std::uint8_t> header(block->begin(), block->begin() + 30);
    const std::vector<std::uint8_t> expected = {0xDE, 0xAD, 0xBE, 0xEF, 7,  0, 1, 0, 2, 0,
                                                2,    0,    4,    0,    48, 0, 0, 0, 0, 0,
                                                0,    0,    0,    0,    0,  0, 0, 0, 0, 0};
    EXPECT_EQ(header, expected);
    EXPECT_EQ((*block)[30], original.at(2, 3).ch);
    EXPECT_EQ((*block)[31], original.at(2, 3).attr);
    EXPECT_EQ((*block)[40], original.at(3, 5).ch);
}

TEST_F(ScreenImageTest, RestoreBringsBackTheCellsAndReleasesAnUntaggedImage) {
    box(5, 10, 9, 30);
    cb.imageTag = 0;
    ASSERT_GT(saveScreen(cb), 0);
    clearScreenCells();
    EXPECT_EQ(restoreScreen(cb), 0);
    for (int r = 5; r <= 9; ++r) {
        for (int c = 10; c <= 30; ++c) ASSERT_EQ(console.screen().at(r, c), original.at(r, c));
    }
    EXPECT_EQ(console.screen().at(4, 10), Cell{});
    EXPECT_EQ(restoreScreen(cb), -1);  // released
    EXPECT_EQ(screenImageAt(cb.imageSegment, cb.imageOffset), nullptr);
}

TEST_F(ScreenImageTest, ATaggedImageCanBeRestoredAgain) {
    box(1, 1, 2, 2);
    cb.imageTag = 1;
    ASSERT_GT(saveScreen(cb), 0);
    EXPECT_EQ(restoreScreen(cb), 0);
    EXPECT_EQ(restoreScreen(cb), 0);
    releaseScreenImages();
    EXPECT_EQ(restoreScreen(cb), -1);
}

TEST_F(ScreenImageTest, EachSaveGetsItsOwnBlock) {
    box(1, 1, 2, 2);
    const std::int16_t first = saveScreen(cb);
    cb.imageSegment = 0;
    const std::int16_t second = saveScreen(cb);
    EXPECT_NE(first, second);
}

TEST_F(ScreenImageTest, TheShadowWidensTheSavedRectangle) {
    cb.shadowAttr = 8;
    cb.shadowSide = 0;
    box(5, 10, 8, 20);
    ASSERT_GT(saveScreen(cb), 0);
    const auto* block = screenImageAt(cb.imageSegment, cb.imageOffset);
    EXPECT_EQ((*block)[8], 8);    // bottom row 0-based: 7 + 1
    EXPECT_EQ((*block)[12], 21);  // right column: 19 + 2

    // A widening that would leave the screen is not applied.
    cb.imageSegment = 0;
    cb.shadowSide = 3;  // left and above
    box(1, 1, 8, 20);
    ASSERT_GT(saveScreen(cb), 0);
    block = screenImageAt(cb.imageSegment, cb.imageOffset);
    EXPECT_EQ((*block)[6], 0);
    EXPECT_EQ((*block)[10], 0);
}

struct MoveCase {
    const char* name;
    int top, bottom;
    int moveRow, moveColumn;
    int result;
};

class RestoreMoveTest : public ScreenImageTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(RestoreMoveTest, ChecksTheTargetFits) {
    const MoveCase& c = GetParam();
    box(c.top, 1, c.bottom, 10);
    cb.imageTag = 1;
    ASSERT_GT(saveScreen(cb), 0);
    cb.moveImage = 1;
    cb.moveRow = static_cast<std::int16_t>(c.moveRow);
    cb.moveColumn = static_cast<std::int16_t>(c.moveColumn);
    clearScreenCells();
    EXPECT_EQ(restoreScreen(cb), c.result);
    if (c.result == 0) {
        EXPECT_EQ(console.screen().at(c.moveRow, c.moveColumn), original.at(c.top, 1));
    } else {
        for (const Cell& cell : console.screen().cells) ASSERT_EQ(cell, Cell{});
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, RestoreMoveTest,
                         ::testing::Values(MoveCase{"rows1to20ToRow10", 1, 20, 10, 1, -2},
                                           MoveCase{"fitsAtTheBottom", 1, 20, 6, 1, 0},
                                           MoveCase{"movedRight", 3, 4, 10, 71, 0},
                                           MoveCase{"pastTheRightEdge", 3, 4, 10, 72, -2},
                                           MoveCase{"rowZero", 3, 4, 0, 1, -2}),
                         [](const auto& param) { return std::string(param.param.name); });

struct BadBoxCase {
    int top, left, bottom, right;
};

class SaveRefusesTest : public ScreenImageTest, public ::testing::WithParamInterface<BadBoxCase> {};

TEST_P(SaveRefusesTest, AnEmptyOrOffScreenRectangle) {
    box(GetParam().top, GetParam().left, GetParam().bottom, GetParam().right);
    EXPECT_EQ(saveScreen(cb), -1);
    EXPECT_EQ(libraryErrorCode(), -1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, SaveRefusesTest,
                         ::testing::Values(BadBoxCase{5, 5, 4, 10}, BadBoxCase{5, 10, 6, 9},
                                           BadBoxCase{0, 1, 5, 5}, BadBoxCase{1, 1, 26, 5},
                                           BadBoxCase{1, 1, 5, 81}));

TEST_F(ScreenImageTest, RestoreWithoutAnImageAnswersMinusOne) {
    cb.imageSegment = 0x1234;
    cb.imageOffset = 0;
    EXPECT_EQ(restoreScreen(cb), -1);
}

}  // namespace
}  // namespace tolmir
