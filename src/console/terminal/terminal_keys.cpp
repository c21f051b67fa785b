// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_keys.h"

#include <curses.h>

#include <cstdint>
#include <string_view>

#include "console/cp437.h"
#include "console/key_codes.h"

namespace tolmir {
namespace {

constexpr std::uint8_t shiftKeyBit = 2;  // left Shift
constexpr std::uint8_t ctrlKeyBit = 4;
constexpr std::uint8_t altKeyBit = 8;

// Characters typed with a code page 437 code beyond ASCII (é, ñ, ...) sit on the extra key
// of international keyboards or on keys that differ by layout; they get that key's code.
constexpr std::uint8_t nationalKeyScan = 0x56;

KeyEvent key(int scan, int ch, std::uint8_t shift = 0) {
    return KeyEvent{static_cast<std::uint8_t>(scan), static_cast<std::uint8_t>(ch), shift};
}

// The US layout, row by row: the keys' characters without and with Shift and the scan code
// of each row's first key.
struct KeyRow {
    std::string_view plain;
    std::string_view shifted;
    int firstScan;
};
constexpr KeyRow keyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},   {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30}, {"\\", "|", 43},
    {"zxcvbnm,./", "ZXCVBNM<>?", 44},      {" ", " ", 57},
};

std::optional<KeyEvent> printableKey(char ch) {
    for (const KeyRow& row : keyRows) {
        if (auto at = row.plain.find(ch); at != std::string_view::npos) {
            return key(row.firstScan + static_cast<int>(at), ch);
        }
        if (auto at = row.shifted.find(ch); at != std::string_view::npos) {
            return key(row.firstScan + static_cast<int>(at), ch, shiftKeyBit);
        }
    }
    return std::nullopt;
}

std::optional<KeyEvent> controlKey(int ch) {
    switch (ch) {
        case 3:
            return key(70, 0, ctrlKeyBit);  // Ctrl+C is Ctrl-Break while keys arrive raw
        case 8:
        case 127:
            return key(14, 8);
        case 9:
            return key(15, 9);
        case 13:
            return key(28, 13);
        case 27:
            return key(1, 27);
        case 0:
            return key(3, 0, ctrlKeyBit);
        case 28:
            return key(43, 28, ctrlKeyBit);
        case 29:
            return key(27, 29, ctrlKeyBit);
        case 30:
            return key(7, 30, ctrlKeyBit);
        case 31:
            return key(12, 31, ctrlKeyBit);
        default:
            break;
    }
    // Ctrl+A ... Ctrl+Z: the letter's key.
    auto letter = printableKey(static_cast<char>('a' + ch - 1));
    return key(letter->scanCode, ch, ctrlKeyBit);
}

std::uint8_t shiftStateFor(int modifiers) {
    std::uint8_t state = 0;
    if (modifiers & 1) state |= shiftKeyBit;
    if (modifiers & 4) state |= ctrlKeyBit;
    if (modifiers & 10) state |= altKeyBit;
    return state;
}

// The PC codes of a key: plain, with Shift, with Ctrl, with Alt.
struct PcCodes {
    int plain;
    int shift;
    int ctrl;
    int alt;
};

KeyEvent withModifiers(const PcCodes& codes, int modifiers) {
    const std::uint8_t state = shiftStateFor(modifiers);
    int scan = codes.plain;
    if (state & altKeyBit) {
        scan = codes.alt;
    } else if (state & ctrlKeyBit) {
        scan = codes.ctrl;
    } else if (state & shiftKeyBit) {
        scan = codes.shift;
    }
    return key(scan, 0, state);
}

// Curses numbers the modified function keys on from F12: Shift +12, Ctrl +24, Ctrl+Shift
// +36, Alt +48. Nothing beyond those five groups.
std::optional<KeyEvent> cursesFunctionKey(int n) {
    static constexpr int groupModifiers[] = {0, 1, 4, 5, 2};
    if (n < 1 || n > 60) return std::nullopt;
    return functionKey((n - 1) % 12 + 1, groupModifiers[(n - 1) / 12]);
}

}  // namespace

std::optional<KeyEvent> keyFromCursesCode(int code, const ExtendedKeyCodes& extended) {
    if (code >= KEY_F(1) && code <= KEY_F(60)) return cursesFunctionKey(code - KEY_F0);
    switch (code) {
        case KEY_UP:
            return key(72, 0);
        case KEY_DOWN:
            return key(80, 0);
        case KEY_LEFT:
            return key(75, 0);
        case KEY_RIGHT:
            return key(77, 0);
        case KEY_HOME:
            return key(71, 0);
        case KEY_END:
            return key(79, 0);
        case KEY_PPAGE:
            return key(73, 0);
        case KEY_NPAGE:
            return key(81, 0);
        case KEY_IC:
            return key(82, 0);
        case KEY_DC:
            return key(83, 0);
        case KEY_SR:
            return key(72, 0, shiftKeyBit);
        case KEY_SF:
            return key(80, 0, shiftKeyBit);
        case KEY_SLEFT:
            return key(75, 0, shiftKeyBit);
        case KEY_SRIGHT:
            return key(77, 0, shiftKeyBit);
        case KEY_SHOME:
            return key(71, 0, shiftKeyBit);
        case KEY_SEND:
            return key(79, 0, shiftKeyBit);
        case KEY_SPREVIOUS:
            return key(73, 0, shiftKeyBit);
        case KEY_SNEXT:
            return key(81, 0, shiftKeyBit);
        case KEY_SIC:
            return key(82, 0, shiftKeyBit);
        case KEY_SDC:
            return key(83, 0, shiftKeyBit);
        case KEY_ENTER:
            return key(28, 13);
        case KEY_BACKSPACE:
            return key(14, 8);
        case KEY_BTAB:
            return key(15, 0, shiftKeyBit);
        default:
            break;
    }
    if (code == extended.ctrlLeft) return key(115, 0, ctrlKeyBit);
    if (code == extended.ctrlRight) return key(116, 0, ctrlKeyBit);
    if (code == extended.ctrlHome) return key(119, 0, ctrlKeyBit);
    if (code == extended.ctrlEnd) return key(117, 0, ctrlKeyBit);
    if (code == extended.ctrlPageUp) return key(132, 0, ctrlKeyBit);
    if (code == extended.ctrlPageDown) return key(118, 0, ctrlKeyBit);
    return std::nullopt;
}

std::optional<KeyEvent> keyFromCharacter(char32_t ch) {
    if (ch < 32 || ch == 127) return controlKey(static_cast<int>(ch));
    if (ch < 127) return printableKey(static_cast<char>(ch));
    int code = unicodeToCp437(ch);
    if (code < 0) return std::nullopt;
    return key(nationalKeyScan, code);
}

std::optional<KeyEvent> altKeyFromCharacter(char32_t ch) {
    if (ch < '0' || ch > '9') return std::nullopt;
    int scan = ch == '0' ? 129 : 120 + static_cast<int>(ch - '1');
    return key(scan, 0, altKeyBit);
}

std::optional<KeyEvent> altKey(char32_t ch) {
    if (auto digit = altKeyFromCharacter(ch)) return digit;
    const bool capital = ch >= 'A' && ch <= 'Z';
    if (!capital && (ch < 'a' || ch > 'z')) return std::nullopt;
    auto letter = printableKey(static_cast<char>(ch));
    return key(letter->scanCode, 0, capital ? altKeyBit | shiftKeyBit : altKeyBit);
}

namespace {

// The grey keys of an enhanced keyboard, in CursorKey order; with Shift they keep their
// plain codes.
constexpr PcCodes cursorCodes[] = {
    {72, 72, 141, 152}, {80, 80, 145, 160}, {75, 75, 115, 155}, {77, 77, 116, 157},
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153}, {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
};

PcCodes functionCodes(int n) {
    // F1-F10 and F11-F12 have separate ranges of PC codes.
    const int at = n - 1;
    return n <= 10 ? PcCodes{59 + at, 84 + at, 94 + at, 104 + at}
                   : PcCodes{133 + at - 10, 135 + at - 10, 137 + at - 10, 139 + at - 10};
}

}  // namespace

KeyEvent cursorKey(CursorKey which, int modifiers) {
    return withModifiers(cursorCodes[static_cast<int>(which)], modifiers);
}

KeyEvent functionKey(int n, int modifiers) {
    return withModifiers(functionCodes(n), modifiers);
}

std::optional<KeyEvent> withAlt(const KeyEvent& key) {
    if (key.charCode != 0) return std::nullopt;
    auto altOf = [&](const PcCodes& codes) -> std::optional<KeyEvent> {
        if (key.scanCode != codes.plain && key.scanCode != codes.shift &&
            key.scanCode != codes.ctrl && key.scanCode != codes.alt) {
            return std::nullopt;
        }
        return KeyEvent{static_cast<std::uint8_t>(codes.alt), 0,
                        static_cast<std::uint8_t>(key.shiftState | altKeyBit)};
    };
    for (const PcCodes& codes : cursorCodes) {
        if (auto alt = altOf(codes)) return alt;
    }
    for (int n = 1; n <= 12; ++n) {
        if (auto alt = altOf(functionCodes(n))) return alt;
    }
    return std::nullopt;
}

KeyEvent unknownKey() {
    return key(scan::unknown, 0);
}

}  // namespace tolmir
