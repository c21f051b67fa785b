// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message area of the list screens: rows 21 to 24 under the list, in grey on black.

#include <string_view>

namespace tolmir {

// Sets the colours to 7 on 0 and writes `text` at (row, column).
void writeMessage(int row, int column, std::string_view text);

// Blanks rows 21 to 24 (79 cells from column 1 each) in the current colours.
void clearMessageArea();

// "Hit any key to continue." at row 24, column 45; waits for one key from the keyboard;
// then clears the message area.
void keyPrompt();

}  // namespace tolmir
