// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/start_input.h"

#include <algorithm>

#include "console/platform.h"
#include "input/pointer.h"
#include "support/library_error.h"
#include "support/memory_emulation.h"

namespace tolmir {

namespace {

// What a colour VGA text screen reports.
constexpr std::uint16_t colourSegment = 0xB800;
constexpr std::uint16_t monochromeSegment = 0xB000;
constexpr std::int16_t colourTextMode = 3;
constexpr std::int16_t vgaColourFlags = 144;  // not monochrome (128) + VGA (16)
constexpr std::int16_t vgaDisplayMemoryKB = 256;

// No extended-memory driver exists here; expanded and conventional figures come from the
// budgets of the memory emulation.
constexpr std::int16_t extendedFreeMemoryKB = 0;

constexpr std::int16_t dosMajorVersion = 5;
constexpr std::int16_t dosMinorVersion = 0;

std::int16_t clampedKB(std::int32_t kb) {
    return static_cast<std::int16_t>(std::min<std::int32_t>(kb, 32767));
}

}  // namespace

void setAttributeWords(ControlBlock& cb, bool monochrome) {
    cb.frameAttr = monochrome ? 7 : 52;
    cb.shadowAttr = 8;
    cb.textAttr = monochrome ? 7 : 48;
    cb.currentAttr = monochrome ? 112 : 79;
    cb.markedAttr = monochrome ? 15 : 49;
    cb.attrWord33 = monochrome ? 7 : 23;
    cb.attrWord34 = monochrome ? 15 : 31;
    cb.attrWord39 = monochrome ? 7 : 56;
    cb.attrWord40 = monochrome ? 112 : 71;
    cb.attrWord41 = monochrome ? 7 : 48;
    cb.attrWord42 = monochrome ? 112 : 79;
    cb.attrWord43 = monochrome ? 15 : 52;
    cb.attrWord45 = monochrome ? 7 : 48;
}

void startInput(ControlBlock& cb) {
    Platform& p = platform();
    cb = ControlBlock{};
    libraryErrorCode() = 0;

    cb.dosMajor = dosMajorVersion;
    cb.dosMinor = dosMinorVersion;
    cb.baseMemoryKB = clampedKB(conventionalFreeParagraphs() / 64);
    cb.extendedFreeKB = extendedFreeMemoryKB;
    cb.expandedFreeKB = expandedManagerPresent() ? clampedKB(expandedFreePages() * 16) : 0;

    cb.adapterFlags = vgaColourFlags;
    cb.displayMemoryKB = vgaDisplayMemoryKB;
    cb.screenRows = ScreenBuffer::rows;
    cb.screenColumns = ScreenBuffer::columns;
    cb.videoMode = colourTextMode;
    cb.videoSegment = static_cast<std::int16_t>(colourSegment);
    cb.snowCheck = 0;

    const bool pointer = p.backend->hasPointer();
    p.pointer = PointerState{};
    p.pointer.present = pointer;
    cb.pointerButtons = pointer ? 3 : 0;
    cb.rawButtons = cb.pointerButtons;

    cb.word18 = 0;
    cb.exactCase = 0;
    cb.word20 = 1;
    cb.noScreenSave = 0;
    cb.boxStyle = 1;
    cb.shadowSide = 0;
    cb.word35 = 0;
    cb.word44 = 25;
    cb.word58 = 176;
    cb.toneOff = 11;
    cb.word37 = 8;
    cb.word6 = 27;
    cb.word7 = 1;
    cb.shadowWidth = 2;
    cb.shadowHeight = 1;
    const bool monochrome =
        static_cast<std::uint16_t>(cb.videoSegment) == monochromeSegment || cb.videoMode == 2;
    setAttributeWords(cb, monochrome);
    const bool colourCursor = static_cast<std::uint16_t>(cb.videoSegment) == colourSegment;
    cb.normalCursorStart = colourCursor ? 6 : 12;
    cb.normalCursorEnd = colourCursor ? 7 : 13;
    cb.insertCursorStart = colourCursor ? 4 : 5;
    cb.insertCursorEnd = colourCursor ? 7 : 13;

    if (pointer) {
        cb.boxTop = 1;
        cb.boxLeft = 1;
        cb.boxBottom = cb.screenRows;
        cb.boxRight = cb.screenColumns;
        confinePointer(cb);
    }
}

}  // namespace tolmir
