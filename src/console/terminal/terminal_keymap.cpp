// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_keymap.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace tolmir {
namespace {

const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // NOLINTNEXTLINE(performance-no-int-to-ptr): curses' own answer for "not a string"
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

// A key code that nothing is bound to yet, for a sequence curses does not know.
int freeKeyCode() {
    static int next = KEY_MAX + 512;
    for (;;) {
        char* bound = keybound(next, 0);
        if (bound == nullptr) return next++;
        std::free(bound);
        ++next;
    }
}

// The code curses gives for `sequence`, teaching it the sequence under `preferred` (or a
// free code when `preferred` is 0) when it does not know it. -1 when the sequence clashes
// with one curses already has.
int bindSequence(const char* sequence, int preferred) {
    int known = key_defined(sequence);
    if (known > 0) return known;
    if (known < 0) return -1;
    int code = preferred != 0 ? preferred : freeKeyCode();
    define_key(sequence, code);
    return code;
}

// The terminal's own sequence for a key, else the one xterm and tmux send for it.
int lookUp(const char* name, const char* usualSequence, int preferred = 0) {
    const char* sequence = capability(name);
    return bindSequence(sequence != nullptr ? sequence : usualSequence, preferred);
}

}  // namespace

ExtendedKeyCodes prepareTerminalKeys() {
    // Keypad Enter in application mode; some descriptions lack it.
    bindSequence("\033OM", KEY_ENTER);
    lookUp("kf53", "\033[15;3~", KEY_F(53));  // Alt+F5

    ExtendedKeyCodes codes;
    codes.ctrlLeft = lookUp("kLFT5", "\033[1;5D");
    codes.ctrlRight = lookUp("kRIT5", "\033[1;5C");
    codes.ctrlHome = lookUp("kHOM5", "\033[1;5H");
    codes.ctrlEnd = lookUp("kEND5", "\033[1;5F");
    codes.ctrlPageUp = lookUp("kPRV5", "\033[5;5~");
    codes.ctrlPageDown = lookUp("kNXT5", "\033[6;5~");
    return codes;
}

}  // namespace tolmir
