// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a rectangle of the screen and putting it back. A saved rectangle is a ScreenImage
// block: the bytes DE AD BE EF; imageTag, top row, bottom row, left column, right column
// (0-based) and the block size, each 16 bits low byte first; seven 16-bit zeros (30 bytes of
// header in all); then the cells row by row, character byte then attribute byte. The block
// size is (rows * columns * 2 + 45) rounded down to a multiple of 16.
//
// Blocks live in memory of the library's own, found by the (imageSegment, imageOffset) that
// saveScreen wrote into the ControlBlock.

#include <cstdint>
#include <vector>

#include "support/control_block.h"

namespace tolmir {

// Saves the box rectangle, widened by the shadow (when shadowAttr and the shadow size are
// nonzero, and only where the widening stays on the screen). With imageSegment 0 it reserves
// a new block, otherwise it writes the block at imageSegment:imageOffset. Sets imageSegment,
// imageOffset and imageBytes. Result: the image's segment, or -1 for an empty or off-screen
// rectangle (library error code -1) or a lack of memory (library error code 8).
std::int16_t saveScreen(ControlBlock& cb);

// Puts the image at imageSegment:imageOffset back, at (moveRow, moveColumn) when moveImage
// is nonzero, else where it came from; releases the block when the tag stored in it is 0.
// Result 0, -1 when no image is there (the marker bytes are missing), -2 when the image
// does not fit on the screen at the target place.
std::int16_t restoreScreen(ControlBlock& cb);

// The block at (segment, offset), or null: lets tests look at the bytes.
const std::vector<std::uint8_t>* screenImageAt(std::int16_t segment, std::int16_t offset);

// Gives back every block (at the end of the run).
void releaseScreenImages();

}  // namespace tolmir
