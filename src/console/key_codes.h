// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC scan codes the screens compare with, the scan code of each key of a US keyboard
// that types a printable character, and key codes as keyCode (console/console.h) gives
// them: the character of an ordinary key, 256 * the scan code of an extended one.

#include <cstdint>

namespace tolmir::scan {

constexpr std::uint8_t esc = 1;
constexpr std::uint8_t backspace = 14;
constexpr std::uint8_t tab = 15;
constexpr std::uint8_t enter = 28;
constexpr std::uint8_t space = 57;
constexpr std::uint8_t f1 = 59;
constexpr std::uint8_t ctrlBreak = 70;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t pgUp = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t pgDn = 81;
constexpr std::uint8_t insert = 82;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t altF5 = 108;
constexpr std::uint8_t ctrlLeft = 115;
constexpr std::uint8_t ctrlRight = 116;
constexpr std::uint8_t alt1 = 120;  // Alt+1 ... Alt+0 are 120 ... 129
constexpr std::uint8_t alt0 = 129;
// A key that means nothing to the program: an escape sequence no PC key matches, or a typed
// character without a code page 437 form. No screen compares with it, so each answers it as
// any key without a meaning (the error signal, the line editor's beep).
constexpr std::uint8_t unknown = 255;
// The mark of the grey keys of an enhanced keyboard (keypad Enter arrives as 224, 13).
constexpr std::uint8_t grey = 224;

// The scan code of the key that types `ch` (with or without Shift); a code that no key types
// gets the scan code of the extra key of a 102-key keyboard, so that it is never 0.
std::uint8_t forCharacter(std::uint8_t ch);

// True when `ch` needs Shift on a US keyboard.
bool needsShift(std::uint8_t ch);

}  // namespace tolmir::scan

namespace tolmir {

// The key code of an extended key.
constexpr int keyCodeOf(std::uint8_t scanCode) {
    return 256 * scanCode;
}

// The key codes of the ordinary keys the screens act on.
namespace chars {
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int lineFeed = 10;  // Ctrl+Enter
constexpr int enter = 13;
constexpr int esc = 27;
}  // namespace chars

}  // namespace tolmir
