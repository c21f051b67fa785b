// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen as text, so that tests compare what a screen shows with expected lines.
//
// dumpScreen gives the 25 rows, each followed by "\n", with cell codes shown as their code
// page 437 glyphs in UTF-8 (box lines as "┌─┐", 176 as "░", codes 0 and 255 as blanks) and
// trailing blanks removed. dumpAttributes gives the attribute bytes, two hexadecimal digits
// a cell, 160 characters a row.

#include <string>

#include "console/screen_buffer.h"

namespace tolmir {

std::string dumpScreen(const ScreenBuffer& screen);
// Rows `top` to `bottom` (1-based, inclusive) only, in the same form.
std::string dumpRows(const ScreenBuffer& screen, int top, int bottom);
// One row, trailing blanks removed, without a line end.
std::string dumpRow(const ScreenBuffer& screen, int row);
std::string dumpAttributes(const ScreenBuffer& screen);
// The cell codes of `length` cells of `row` from `column` on, as they are (no mapping).
std::string cellText(const ScreenBuffer& screen, int row, int column, int length);

}  // namespace tolmir
