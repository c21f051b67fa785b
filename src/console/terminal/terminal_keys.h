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
// Alt+1 ... Alt+0 give their PC codes; nothing for the rest (they stay Esc and the key).
std::optional<KeyEvent> altKeyFromCharacter(char32_t ch);

}  // namespace tolmir
