// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one-line editor: the user types and corrects a text of at most `limit` characters
// at the cursor and ends it with Enter. There is no way to cancel; an empty result means
// nothing was entered.
//
// Keys: Insert switches insert (underline cursor) and overwrite (block cursor) mode;
// Backspace, Delete, Left, Right, Home, End, Ctrl+Left and Ctrl+Right edit and move;
// every other key that is not a character beeps (the terminal bell), Esc included.

#include <string>

namespace tolmir {

// Edits `text` from where the cursor stands on entry, drawing it in the current colours,
// and returns it, trailing blanks removed, when Enter is pressed. Reads the keyboard only.
// The cursor is hidden again on return.
std::string editLine(std::string text, int limit);

}  // namespace tolmir
