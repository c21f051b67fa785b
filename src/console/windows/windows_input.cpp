// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/windows/windows_input.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "console/cp437.h"
#include "console/key_codes.h"

namespace tolmir {
namespace {

constexpr std::uint8_t shiftKeyBit = 2, ctrlKeyBit = 4, altKeyBit = 8;

// The PC codes of the cursor block and the function keys: plain, Shift, Ctrl, Alt. Shift
// with a cursor key gives the plain code (the shift state tells it apart), as on the PC.
struct ExtendedKey {
    WORD virtualKey;
    std::array<std::uint8_t, 4> code;
};

constexpr ExtendedKey extendedKeys[] = {
    {VK_HOME, {71, 71, 119, 151}},   {VK_UP, {72, 72, 141, 152}},
    {VK_PRIOR, {73, 73, 132, 153}},  {VK_LEFT, {75, 75, 115, 155}},
    {VK_RIGHT, {77, 77, 116, 157}},  {VK_END, {79, 79, 117, 159}},
    {VK_DOWN, {80, 80, 145, 160}},   {VK_NEXT, {81, 81, 118, 161}},
    {VK_INSERT, {82, 82, 146, 162}}, {VK_DELETE, {83, 83, 147, 163}},
    {VK_F1, {59, 84, 94, 104}},      {VK_F2, {60, 85, 95, 105}},
    {VK_F3, {61, 86, 96, 106}},      {VK_F4, {62, 87, 97, 107}},
    {VK_F5, {63, 88, 98, 108}},      {VK_F6, {64, 89, 99, 109}},
    {VK_F7, {65, 90, 100, 110}},     {VK_F8, {66, 91, 101, 111}},
    {VK_F9, {67, 92, 102, 112}},     {VK_F10, {68, 93, 103, 113}},
    {VK_F11, {133, 135, 137, 139}},  {VK_F12, {134, 136, 138, 140}},
};

// Keys that only change what another key means: nothing of their own to hand on.
constexpr WORD modifierKeys[] = {
    VK_SHIFT, VK_CONTROL, VK_MENU,    VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU,
    VK_RMENU, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL, VK_LWIN,   VK_RWIN,     VK_APPS,
};

bool isModifierOnly(WORD virtualKey) {
    return std::find(std::begin(modifierKeys), std::end(modifierKeys), virtualKey) !=
           std::end(modifierKeys);
}

// The keys that type a control character: their PC scan code and the character plain, with
// Shift, with Ctrl, and with both.
struct ControlKey {
    WORD virtualKey;
    std::uint8_t scan;
    std::array<std::uint8_t, 4> ch;
};

constexpr ControlKey controlKeys[] = {
    {VK_RETURN, scan::enter, {13, 13, 10, 10}},   {VK_ESCAPE, scan::esc, {27, 27, 27, 27}},
    {VK_BACK, scan::backspace, {8, 8, 127, 127}}, {VK_TAB, scan::tab, {9, 0, 9, 0}},
    {VK_CANCEL, scan::ctrlBreak, {0, 0, 0, 0}},  // Ctrl+Break, when it reaches the input at all
};

InputEvent keyEvent(std::uint8_t scan, std::uint8_t ch, std::uint8_t shift) {
    InputEvent event;
    event.type = InputEvent::Type::key;
    event.key = {scan, ch, shift};
    return event;
}

// Alt with a key of the main block: the PC's Alt codes of the digits and the letters.
InputEvent altKey(WORD vk, std::uint8_t shiftState) {
    if (vk >= '1' && vk <= '9')
        return keyEvent(static_cast<std::uint8_t>(scan::alt1 + (vk - '1')), 0, shiftState);
    if (vk == '0') return keyEvent(scan::alt0, 0, shiftState);
    if (vk >= 'A' && vk <= 'Z')
        return keyEvent(scan::forCharacter(static_cast<std::uint8_t>('a' + (vk - 'A'))), 0,
                        shiftState);
    return keyEvent(unknownKeyScan, 0, shiftState);
}

// A key that types a character, in code page 437.
std::optional<InputEvent> characterKey(const KEY_EVENT_RECORD& key, std::uint8_t shiftState) {
    const wchar_t ch = key.uChar.UnicodeChar;
    if (ch == 0) return keyEvent(unknownKeyScan, 0, shiftState);
    if (ch < 32) {  // Ctrl+letter
        const std::uint8_t letter = static_cast<std::uint8_t>('a' + (ch - 1));
        return keyEvent(ch <= 26 ? scan::forCharacter(letter) : unknownKeyScan,
                        static_cast<std::uint8_t>(ch), shiftState);
    }
    // A surrogate half or a character with no code page 437 form: nothing to type, but
    // never lost without a sign (the line editor beeps at the unknown key).
    if (const int code = unicodeToCp437(static_cast<char32_t>(ch)); code >= 0) {
        const auto byte = static_cast<std::uint8_t>(code);
        // The key's own scan code, as the PC gives it for every layout.
        const std::uint8_t keyScan = key.wVirtualScanCode > 0 && key.wVirtualScanCode < 128
                                         ? static_cast<std::uint8_t>(key.wVirtualScanCode)
                                         : scan::forCharacter(byte);
        return keyEvent(keyScan, byte, shiftState);
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) return std::nullopt;  // the second half of a pair
    return keyEvent(unknownKeyScan, 0, shiftState);
}

// The modifiers held, as the PC's shift state tells them.
struct Modifiers {
    bool alt, ctrl, shift, altGr;
    std::uint8_t shiftState;
};

Modifiers modifiersOf(const KEY_EVENT_RECORD& key) {
    const DWORD state = key.dwControlKeyState;
    Modifiers held{};
    held.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    held.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    held.shift = (state & SHIFT_PRESSED) != 0;
    // AltGr arrives as right Alt with left Ctrl and types a character of its own.
    held.altGr =
        (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED) && key.uChar.UnicodeChar >= 32;
    held.shiftState = static_cast<std::uint8_t>((held.shift ? shiftKeyBit : 0) |
                                                (held.ctrl && !held.altGr ? ctrlKeyBit : 0) |
                                                (held.alt && !held.altGr ? altKeyBit : 0));
    return held;
}

// A key of the cursor block or a function key, or a key that types a control character.
std::optional<InputEvent> tableKey(WORD vk, const Modifiers& held) {
    for (const ExtendedKey& extended : extendedKeys) {
        if (extended.virtualKey != vk) continue;
        const int form = held.alt && !held.altGr ? 3 : held.ctrl ? 2 : held.shift ? 1 : 0;
        return keyEvent(extended.code[form], 0, held.shiftState);
    }
    for (const ControlKey& control : controlKeys)
        if (control.virtualKey == vk)
            return keyEvent(control.scan, control.ch[(held.ctrl ? 2 : 0) | (held.shift ? 1 : 0)],
                            held.shiftState);
    return std::nullopt;
}

std::optional<InputEvent> translateKey(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown || isModifierOnly(key.wVirtualKeyCode)) return std::nullopt;
    const Modifiers held = modifiersOf(key);
    const WORD vk = key.wVirtualKeyCode;
    if (std::optional<InputEvent> event = tableKey(vk, held)) return event;
    if (held.alt && !held.altGr) return altKey(vk, held.shiftState);
    // Ctrl+C is Ctrl-Break while keys arrive raw, as in a terminal.
    if (held.ctrl && !held.altGr && vk == 'C') return keyEvent(scan::ctrlBreak, 0, held.shiftState);
    return characterKey(key, held.shiftState);
}

}  // namespace

std::optional<InputEvent> WindowsInputTranslator::translate(const INPUT_RECORD& record) {
    switch (record.EventType) {
        case KEY_EVENT:
            return translateKey(record.Event.KeyEvent);
        case WINDOW_BUFFER_SIZE_EVENT:
            resized_ = true;
            return std::nullopt;
        case MOUSE_EVENT: {
            const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
            if (mouse.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) return std::nullopt;
            const std::uint8_t buttons = static_cast<std::uint8_t>(
                ((mouse.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) ? 1 : 0) |
                ((mouse.dwButtonState & RIGHTMOST_BUTTON_PRESSED) ? 2 : 0) |
                ((mouse.dwButtonState & FROM_LEFT_2ND_BUTTON_PRESSED) ? 4 : 0));
            const bool moved = (mouse.dwEventFlags & MOUSE_MOVED) != 0;
            const bool changed = buttons != buttons_;
            const int row = mouse.dwMousePosition.Y + 1;
            const int column = mouse.dwMousePosition.X + 1;
            const bool inside = row >= 1 && row <= ScreenBuffer::rows && column >= 1 &&
                                column <= ScreenBuffer::columns;
            // Outside the 80 x 25 screen nothing counts, a release neither: the first
            // record back inside tells the buttons as they are then.
            if (!inside) return std::nullopt;
            if (!changed && (!moved || buttons == 0)) return std::nullopt;
            buttons_ = buttons;
            InputEvent event;
            event.type = InputEvent::Type::pointer;
            event.pointer = {row, column, buttons};
            return event;
        }
        default:
            return std::nullopt;
    }
}

bool WindowsInputTranslator::takeResized() {
    const bool resized = resized_;
    resized_ = false;
    return resized;
}

}  // namespace tolmir
