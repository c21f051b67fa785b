// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Terminal keys as PC keys: what curses delivers (a character or a curses key code) becomes
// the scan code, character code and shift state that the screens compare with.

#include <optional>

#include "console/backend.h"

namespace tolmir {

// Curses codes of keys that terminfo names only as extended capabilities, so that their
// number changes with TERM (Ctrl+Left is 550 under one terminal type and 553 under
// another). Looked up at start-up; -1 when the terminal has no such key.
struct ExtendedKeyCodes {
    int ctrlLeft = -1;
    int ctrlRight = -1;
    int ctrlHome = -1;
    int ctrlEnd = -1;
    int ctrlPageUp = -1;
    int ctrlPageDown = -1;
};

// A curses key code (get_wch answered KEY_CODE_YES); nothing for keys a PC lacks.
std::optional<KeyEvent> keyFromCursesCode(int code, const ExtendedKeyCodes& extended);

// A typed character: printable ones with the scan code of their key, control characters as
// the keys that send them (13 Enter, 27 Esc, 8 and 127 Backspace, 3 Ctrl-Break, ...), other
// characters by their code page 437 code; nothing for characters code page 437 lacks.
std::optional<KeyEvent> keyFromCharacter(char32_t ch);

// A character that came at once after an Esc: the terminal's way of sending Alt with it.
// Alt+1 ... Alt+0 give their PC codes; nothing for other characters.
std::optional<KeyEvent> altKeyFromCharacter(char32_t ch);

// Alt with a letter (the letter key's scan code, character 0) or a digit (as above); nothing
// for other characters.
std::optional<KeyEvent> altKey(char32_t ch);

// The keys of the PC's cursor block, as escape sequences name them.
enum class CursorKey { up, down, left, right, home, end, pageUp, pageDown, insert, del };

// Modifiers as terminals number them in their sequences, less one: 1 Shift, 2 Alt, 4 Ctrl;
// 8 (Meta) counts as Alt. A PC key has one code for each of plain, Shift, Ctrl and Alt, and
// when several are held Alt wins over Ctrl and Ctrl over Shift; the shift state has them all.
KeyEvent cursorKey(CursorKey key, int modifiers);
// F1 ... F12 (n from 1 to 12) with modifiers as above.
KeyEvent functionKey(int n, int modifiers);

// The key with Alt held as well (an Esc came at once before the whole sequence of `key`,
// which is how rxvt sends Alt): the cursor keys and F1 ... F12; nothing for other keys.
std::optional<KeyEvent> withAlt(const KeyEvent& key);

// The key that means nothing (scan::unknown, character 0).
KeyEvent unknownKey();

}  // namespace tolmir
