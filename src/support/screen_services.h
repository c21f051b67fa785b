// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The support library's direct screen services: a framed box with its shadow, text written
// straight into the screen and read back from it, and the character at a cell. Each takes
// its parameters from a ControlBlock (the shared one or a private copy) and sets the
// library error code to 0 on entry. Cells outside the screen are never touched.

#include <string>
#include <string_view>

#include "support/control_block.h"

namespace tolmir {

// The box boxTop..boxBottom, boxLeft..boxRight in boxStyle and frameAttr, its inside filled
// with blanks in textAttr (left as it is when textAttr is 0), and its shadow.
void drawBox(const ControlBlock& cb);

// Writes `text` from (boxTop, boxLeft) on, wrapping onto the next row, in textAttr; with
// textAttr 0 only the characters change. Writing stops at the end of the screen.
void writeText(const ControlBlock& cb, std::string_view text);

// textLength cells from (boxTop, boxLeft) on, wrapping like writeText: readMode 0 gives
// character and attribute pairs, 1 the characters, 2 the attributes. At most 1,024 bytes
// come back; asking for more sets the library error code to -1.
std::string readScreenText(const ControlBlock& cb);

// The character code at (row, column), 1-based; 0 outside the screen.
int screenCharAt(int row, int column);

}  // namespace tolmir
