// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one shared parameter and state record of the run, passed by reference to every
// input routine and support-library operation. It is laid out as 84 signed 16-bit words,
// several of which serve different operations under different names; here each name is
// a field of its own, and its word number is kept beside it, so that a field can be
// found by the number that the operations' descriptions use. Callers still
// set every field an operation reads immediately before calling it.

#include <cstdint>

namespace tolmir {

struct ControlBlock {
    // --- The last input event (words 1-5) ---
    std::int16_t eventShift = 0;  // 1: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt
    std::int16_t eventCode = 0;   // 2: scan code, or the pointer's column while a button is down
    std::int16_t eventChar = 0;   // 3: character code, or the pointer's row while a button is down
    std::int16_t eventLeft = 0;   // 4: 1 while the left button is down
    std::int16_t eventRight = 0;  // 5: 2 while the right button is down

    // --- Start-up constants and cursor shapes (words 6-11) ---
    std::int16_t word6 = 0;              // 6: start-up constant 27
    std::int16_t word7 = 0;              // 7: start-up constant 1
    std::int16_t normalCursorStart = 0;  // 8
    std::int16_t normalCursorEnd = 0;    // 9
    std::int16_t insertCursorStart = 0;  // 10
    std::int16_t insertCursorEnd = 0;    // 11

    // --- The environment found at start-up (words 12-17, 69-71) ---
    std::int16_t videoSegment = 0;     // 12: 0xB800 colour, 0xB000 monochrome, 0xA000 graphics
    std::int16_t adapterFlags = 0;     // 13
    std::int16_t screenRows = 0;       // 14
    std::int16_t screenColumns = 0;    // 15
    std::int16_t videoMode = 0;        // 16
    std::int16_t pointerButtons = 0;   // 17: 0 = no pointing device
    std::int16_t dosMajor = 0;         // 69
    std::int16_t dosMinor = 0;         // 70
    std::int16_t rawButtons = 0;       // 71: bit 0 left, bit 1 right, bit 2 middle
    std::int16_t baseMemoryKB = 0;     // 61 (shared with memoryKind)
    std::int16_t extendedFreeKB = 0;   // 62 (shared with keyType)
    std::int16_t expandedFreeKB = 0;   // 63 (shared with descending)
    std::int16_t displayMemoryKB = 0;  // 60 (shared with elementSize)
    std::int16_t snowCheck = 0;        // 66

    // --- Further start-up constants ---
    std::int16_t word18 = 0;  // 18: 0
    std::int16_t word20 = 0;  // 20: 1
    std::int16_t word35 = 0;  // 35: 0
    std::int16_t word37 = 0;  // 37: 8
    std::int16_t word44 = 0;  // 44: 25
    std::int16_t word58 = 0;  // 58: 176

    // --- List screen switches (words 21, 38, 47, 59) ---
    std::int16_t noScreenSave = 0;  // 21: nonzero = do not save the screen under the window
    std::int16_t wrapAround = 0;    // 38: nonzero = moving past an end continues at the other
    std::int16_t startItem = 0;     // 47: the item a list starts on, and the one it ended on
    std::int16_t toneOff = 0;       // 59: nonzero = no error tone

    // --- The box and its attributes (words 22-34, 39-45, 64, 65) ---
    std::int16_t boxTop = 0;        // 22
    std::int16_t boxLeft = 0;       // 23
    std::int16_t boxBottom = 0;     // 24
    std::int16_t boxRight = 0;      // 25
    std::int16_t boxStyle = 0;      // 26: 0 blank edges, 1-7 glyph sets, above 7 that character
    std::int16_t frameAttr = 0;     // 27
    std::int16_t shadowAttr = 0;    // 28: 0 = no shadow
    std::int16_t shadowSide = 0;    // 29: 0 right+below, 1 left+below, 2 right+above, 3 left+above
    std::int16_t textAttr = 0;      // 30
    std::int16_t currentAttr = 0;   // 31
    std::int16_t markedAttr = 0;    // 32
    std::int16_t attrWord33 = 0;    // 33
    std::int16_t attrWord34 = 0;    // 34
    std::int16_t attrWord39 = 0;    // 39
    std::int16_t attrWord40 = 0;    // 40
    std::int16_t attrWord41 = 0;    // 41
    std::int16_t attrWord42 = 0;    // 42
    std::int16_t attrWord43 = 0;    // 43
    std::int16_t attrWord45 = 0;    // 45
    std::int16_t shadowWidth = 0;   // 64
    std::int16_t shadowHeight = 0;  // 65

    // --- Hit testing (words 60 and 36) ---
    std::int16_t firstRegion = 0;  // 60 (shared with elementSize)
    std::int16_t lastRegion = 0;   // 36

    // --- Screen images and text reads (words 55, 56, 60-63, 76, 81-82) ---
    std::int16_t imageSegment = 0;  // 55 (shared with storageBase)
    std::int16_t imageOffset = 0;   // 56
    std::int16_t imageTag = 0;      // 60: 0 = release the image after restoring
    std::int16_t readMode = 0;      // 60: 0 character+attribute pairs, 1 characters, 2 attributes
    std::int16_t moveImage = 0;     // 61
    std::int16_t moveRow = 0;       // 62
    std::int16_t moveColumn = 0;    // 63
    std::int16_t textLength = 0;    // 76 (shared with keyLength)
    std::int32_t imageBytes = 0;    // 81-82 (shared with reservedBytes)

    // --- Record array store, sorting and searching (words 19, 55, 60-63, 73, 76-82) ---
    std::int16_t exactCase = 0;      // 19: 0 = letters compare without regard to case
    std::int16_t storageBase = 0;    // 55: written by describeArray
    std::int16_t elementSize = 0;    // 60: createArray
    std::int16_t removeCount = 0;    // 60: deleteElements
    std::int16_t memoryKind = 0;     // 61: createArray; negative expanded, positive conventional
    std::int16_t keyPosition = 0;    // 61: 1-based key position; 0 means 1
    std::int16_t keyType = 0;        // 62: 0 integer, 1 floating point, 2 text
    std::int16_t perUnit = 0;        // 62: written by describeArray
    std::int16_t descending = 0;     // 63
    std::int16_t reservedUnits = 0;  // 63: written by describeArray
    std::int16_t arrayHandle = 0;    // 73
    std::int16_t keyLength = 0;      // 76: 0 = default
    std::int32_t elementCount = 0;   // 77-78: createArray; written by describeArray
    std::int32_t firstIndex = 0;     // 77-78: a negative value counts as 0
    std::int32_t lastIndex = 0;      // 79-80: inclusive; at or beyond the count = the last record
    std::int32_t reservedBytes = 0;  // 81-82: written by describeArray
};

}  // namespace tolmir
