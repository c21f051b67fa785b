// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "input/start_input.h"
#include "support/screen_services.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

class DrawBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        startInput(cb);
        cb.shadowAttr = 0;
    }
    void box(int top, int left, int bottom, int right) {
        cb.boxTop = static_cast<std::int16_t>(top);
        cb.boxLeft = static_cast<std::int16_t>(left);
        cb.boxBottom = static_cast<std::int16_t>(bottom);
        cb.boxRight = static_cast<std::int16_t>(right);
    }
    std::uint8_t attrAt(int row, int column) { return console.screen().at(row, column).attr; }

    testing::ScriptedConsole console;
    ControlBlock cb;
};

TEST_F(DrawBoxTest, DrawsFrameAndFill) {
    box(2, 3, 5, 8);
    drawBox(cb);
    EXPECT_EQ(console.dump(),
              "\n"
              "  ┌────┐\n"
              "  │    │\n"
              "  │    │\n"
              "  └────┘\n" +
                  std::string(20, '\n'));
    EXPECT_EQ(attrAt(2, 3), 52);
    EXPECT_EQ(attrAt(3, 4), 48);
    EXPECT_EQ(attrAt(3, 8), 52);
}

struct StyleCase {
    int style;
    std::string rows;
};

class BoxStyleTest : public DrawBoxTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(BoxStyleTest, UsesTheGlyphSet) {
    cb.boxStyle = static_cast<std::int16_t>(GetParam().style);
    box(1, 1, 3, 3);
    drawBox(cb);
    EXPECT_EQ(dumpRows(console.screen(), 1, 3), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, BoxStyleTest,
    ::testing::Values(StyleCase{0, "\n\n\n"}, StyleCase{2, "╔═╗\n║ ║\n╚═╝\n"},
                      StyleCase{3, "╒═╕\n│ │\n╘═╛\n"}, StyleCase{4, "╓─╖\n║ ║\n╙─╜\n"},
                      StyleCase{5, "█▀█\n▌ ▐\n█▄█\n"}, StyleCase{6, "▄▄▄\n▌ ▐\n▀▀▀\n"},
                      StyleCase{7, "█▀█\n█ █\n█▄█\n"}, StyleCase{42, "***\n* *\n***\n"}));

TEST_F(DrawBoxTest, AOneRowBoxDrawsOnlyItsTopRow) {
    box(4, 2, 4, 6);
    drawBox(cb);
    EXPECT_EQ(dumpRows(console.screen(), 3, 5), "\n ┌───┐\n\n");
}

TEST_F(DrawBoxTest, AOneColumnBoxDrawsOnlyTheLeftGlyphs) {
    box(2, 5, 5, 5);
    drawBox(cb);
    EXPECT_EQ(dumpRows(console.screen(), 2, 5), "    ┌\n    │\n    │\n    └\n");
}

TEST_F(DrawBoxTest, ZeroTextAttrLeavesTheInside) {
    console.screen().at(3, 3) = Cell{'x', 0x1E};
    cb.textAttr = 0;
    box(2, 2, 4, 4);
    drawBox(cb);
    EXPECT_EQ(console.screen().at(3, 3), (Cell{'x', 0x1E}));
}

struct ShadowCase {
    const char* name;
    int side;
    int top, left, bottom, right;
    std::vector<std::pair<int, int>> shaded;    // cells that must take the shadow
    std::vector<std::pair<int, int>> unshaded;  // cells that must not
};

class ShadowTest : public DrawBoxTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowTest, ShadesTheBandsThatFit) {
    const ShadowCase& c = GetParam();
    cb.shadowAttr = 8;
    cb.shadowSide = static_cast<std::int16_t>(c.side);
    box(c.top, c.left, c.bottom, c.right);
    for (auto& cell : console.screen().cells) cell = Cell{'.', 0x1F};
    drawBox(cb);
    for (auto [r, col] : c.shaded) {
        EXPECT_EQ(attrAt(r, col), 8) << r << "," << col;
        EXPECT_EQ(console.screen().at(r, col).ch, '.') << r << "," << col;
    }
    for (auto [r, col] : c.unshaded) EXPECT_NE(attrAt(r, col), 8) << r << "," << col;
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ShadowTest,
    ::testing::Values(
        // Box rows 5-8, columns 10-20: below band row 9 columns 12-22, right band columns
        // 21-22 rows 6-9.
        ShadowCase{"rightBelow",
                   0,
                   5,
                   10,
                   8,
                   20,
                   {{9, 12}, {9, 22}, {6, 21}, {9, 21}, {6, 22}},
                   {{9, 11}, {5, 21}, {9, 23}}},
        ShadowCase{
            "leftBelow", 1, 5, 10, 8, 20, {{9, 8}, {9, 18}, {6, 8}, {6, 9}}, {{9, 19}, {5, 9}}},
        ShadowCase{"rightAbove",
                   2,
                   5,
                   10,
                   8,
                   20,
                   {{4, 12}, {4, 22}, {4, 21}, {7, 21}},
                   {{8, 21}, {9, 12}}},
        ShadowCase{"leftAbove", 3, 5, 10, 8, 20, {{4, 8}, {4, 18}, {7, 9}}, {{8, 9}, {4, 19}}},
        // Touching the last column: neither the right band nor the shifted lower band.
        ShadowCase{"atTheRightEdge", 0, 5, 70, 8, 80, {}, {{9, 72}, {9, 79}, {6, 80}}},
        // Touching the bottom row: the right band (shifted down) goes too.
        ShadowCase{"atTheBottom", 0, 20, 10, 25, 20, {}, {{21, 21}, {25, 22}}},
        ShadowCase{"aboveTheTopRow", 2, 1, 10, 5, 20, {}, {{1, 21}, {4, 22}}},
        ShadowCase{"noShadowForSide4", 4, 5, 10, 8, 20, {}, {{9, 12}, {6, 21}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DrawBoxTest, ZeroShadowSizesDropTheirBands) {
    cb.shadowAttr = 8;
    cb.shadowWidth = 0;
    cb.shadowHeight = 1;
    box(5, 10, 8, 20);
    drawBox(cb);
    EXPECT_EQ(attrAt(9, 10), 8);  // the lower band, not shifted
    EXPECT_EQ(attrAt(9, 20), 8);
    EXPECT_NE(attrAt(9, 21), 8);
    EXPECT_NE(attrAt(6, 21), 8);
}

}  // namespace
}  // namespace tolmir
