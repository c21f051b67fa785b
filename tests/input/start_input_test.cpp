// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/start_input.h"

#include <gtest/gtest.h>

#include "input/pointer.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

TEST(StartInput, ReportsAColourTextScreenAndTheStartUpValues) {
    testing::ScriptedConsole console;
    ControlBlock cb;
    cb.startItem = 9;
    cb.eventCode = 4;
    startInput(cb);

    EXPECT_EQ(static_cast<std::uint16_t>(cb.videoSegment), 0xB800);
    EXPECT_EQ(cb.videoMode, 3);
    EXPECT_EQ(cb.screenRows, 25);
    EXPECT_EQ(cb.screenColumns, 80);
    EXPECT_EQ(cb.adapterFlags, 144);
    EXPECT_EQ(cb.pointerButtons, 3);
    EXPECT_EQ(cb.rawButtons, 3);
    EXPECT_EQ(cb.snowCheck, 0);
    EXPECT_EQ(cb.eventCode, 0);
    EXPECT_EQ(cb.startItem, 0);

    const std::int16_t constants[] = {cb.word6,  cb.word7,  cb.word18, cb.word20,
                                      cb.word35, cb.word37, cb.word44, cb.word58};
    const std::int16_t expectedConstants[] = {27, 1, 0, 1, 0, 8, 25, 176};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(constants[i], expectedConstants[i]) << i;

    EXPECT_EQ(cb.boxStyle, 1);
    EXPECT_EQ(cb.shadowSide, 0);
    EXPECT_EQ(cb.shadowWidth, 2);
    EXPECT_EQ(cb.shadowHeight, 1);
    EXPECT_EQ(cb.toneOff, 11);
    EXPECT_EQ(cb.noScreenSave, 0);
    EXPECT_EQ(cb.exactCase, 0);

    const std::int16_t attrs[] = {cb.frameAttr,  cb.shadowAttr, cb.textAttr,   cb.currentAttr,
                                  cb.markedAttr, cb.attrWord33, cb.attrWord34, cb.attrWord39,
                                  cb.attrWord40, cb.attrWord41, cb.attrWord42, cb.attrWord43,
                                  cb.attrWord45};
    const std::int16_t expectedAttrs[] = {52, 8, 48, 79, 49, 23, 31, 56, 71, 48, 79, 52, 48};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(attrs[i], expectedAttrs[i]) << i;

    EXPECT_EQ(cb.normalCursorStart, 6);
    EXPECT_EQ(cb.normalCursorEnd, 7);
    EXPECT_EQ(cb.insertCursorStart, 4);
    EXPECT_EQ(cb.insertCursorEnd, 7);

    EXPECT_EQ(cb.boxTop, 1);
    EXPECT_EQ(cb.boxLeft, 1);
    EXPECT_EQ(cb.boxBottom, 25);
    EXPECT_EQ(cb.boxRight, 80);
    EXPECT_EQ(pointerShown(), 0);
}

TEST(StartInput, WithoutAPointerReportsNoButtonsAndLeavesTheBox) {
    testing::ScriptedConsole console(false);
    ControlBlock cb;
    startInput(cb);
    EXPECT_EQ(cb.pointerButtons, 0);
    EXPECT_EQ(cb.rawButtons, 0);
    EXPECT_EQ(cb.boxBottom, 0);
    EXPECT_EQ(cb.boxRight, 0);
}

TEST(StartInput, TheMonochromeSetDiffers) {
    ControlBlock cb;
    setAttributeWords(cb, true);
    EXPECT_EQ(cb.frameAttr, 7);
    EXPECT_EQ(cb.currentAttr, 112);
    EXPECT_EQ(cb.attrWord43, 15);
}

}  // namespace
}  // namespace tolmir
