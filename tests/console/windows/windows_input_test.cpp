// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows console's input records, made here as the console would deliver them, through
// the translation the screens see.

#include "console/windows/windows_input.h"

#include <gtest/gtest.h>

namespace tolmir {
namespace {

INPUT_RECORD keyRecord(WORD virtualKey, WORD scanCode, wchar_t ch, DWORD state = 0,
                       bool down = true) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = scanCode;
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

INPUT_RECORD mouseRecord(int x, int y, DWORD buttons, DWORD flags = 0) {
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
    record.Event.MouseEvent.dwButtonState = buttons;
    record.Event.MouseEvent.dwEventFlags = flags;
    return record;
}

struct KeyCase {
    const char* name;
    INPUT_RECORD record;
    std::uint8_t scan, ch, shift;
};

TEST(WindowsInput, KeysBecomeTheirPcCodes) {
    const KeyCase cases[] = {
        {"F1", keyRecord(VK_F1, 59, 0), 59, 0, 0},
        {"Alt+F5", keyRecord(VK_F5, 63, 0, LEFT_ALT_PRESSED), 108, 0, 8},
        {"Shift+F1", keyRecord(VK_F1, 59, 0, SHIFT_PRESSED), 84, 0, 2},
        {"Ctrl+F12", keyRecord(VK_F12, 88, 0, LEFT_CTRL_PRESSED), 138, 0, 4},
        {"Up", keyRecord(VK_UP, 72, 0, ENHANCED_KEY), 72, 0, 0},
        {"Home", keyRecord(VK_HOME, 71, 0, ENHANCED_KEY), 71, 0, 0},
        {"End", keyRecord(VK_END, 79, 0), 79, 0, 0},
        {"PgUp", keyRecord(VK_PRIOR, 73, 0), 73, 0, 0},
        {"PgDn", keyRecord(VK_NEXT, 81, 0), 81, 0, 0},
        {"Del", keyRecord(VK_DELETE, 83, 0, ENHANCED_KEY), 83, 0, 0},
        {"Ins", keyRecord(VK_INSERT, 82, 0), 82, 0, 0},
        {"Ctrl+Left", keyRecord(VK_LEFT, 75, 0, RIGHT_CTRL_PRESSED), 115, 0, 4},
        {"Ctrl+Right", keyRecord(VK_RIGHT, 77, 0, LEFT_CTRL_PRESSED), 116, 0, 4},
        {"Shift+Down", keyRecord(VK_DOWN, 80, 0, SHIFT_PRESSED), 80, 0, 2},
        {"Alt+Up", keyRecord(VK_UP, 72, 0, LEFT_ALT_PRESSED), 152, 0, 8},
        {"Enter", keyRecord(VK_RETURN, 28, L'\r'), 28, 13, 0},
        {"keypad Enter", keyRecord(VK_RETURN, 28, L'\r', ENHANCED_KEY), 28, 13, 0},
        {"Esc", keyRecord(VK_ESCAPE, 1, 27), 1, 27, 0},
        {"Backspace", keyRecord(VK_BACK, 14, 8), 14, 8, 0},
        {"Tab", keyRecord(VK_TAB, 15, 9), 15, 9, 0},
        {"Ctrl+Enter", keyRecord(VK_RETURN, 28, 10, LEFT_CTRL_PRESSED), 28, 10, 4},
        {"Ctrl+Backspace", keyRecord(VK_BACK, 14, 127, RIGHT_CTRL_PRESSED), 14, 127, 4},
        {"Shift+Tab", keyRecord(VK_TAB, 15, 0, SHIFT_PRESSED), 15, 0, 2},
        {"Ctrl+Tab", keyRecord(VK_TAB, 15, 0, LEFT_CTRL_PRESSED), 15, 9, 4},
        {"a", keyRecord('A', 30, L'a'), 30, 'a', 0},
        {"Shift+S", keyRecord('S', 31, L'S', SHIFT_PRESSED), 31, 'S', 2},
        {"u umlaut", keyRecord(0xBA, 26, L'\u00fc'), 26, 0x81, 0},
        {"AltGr e acute", keyRecord('E', 18, L'\u00e9', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), 18,
         0x82, 0},
        {"Alt+D", keyRecord('D', 32, 0, LEFT_ALT_PRESSED), 32, 0, 8},
        {"Alt+X", keyRecord('X', 45, L'x', LEFT_ALT_PRESSED), 45, 0, 8},
        {"Alt+1", keyRecord('1', 2, 0, LEFT_ALT_PRESSED), 120, 0, 8},
        {"Alt+0", keyRecord('0', 11, 0, LEFT_ALT_PRESSED), 129, 0, 8},
        {"Ctrl+C", keyRecord('C', 46, 3, LEFT_CTRL_PRESSED), 70, 0, 4},
        {"Euro sign", keyRecord('E', 18, L'\u20ac', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
         unknownKeyScan, 0, 0},
        {"Alt+comma", keyRecord(VK_OEM_COMMA, 51, L',', LEFT_ALT_PRESSED), unknownKeyScan, 0, 8},
        {"Windows media key", keyRecord(VK_VOLUME_UP, 0, 0), unknownKeyScan, 0, 0},
    };
    for (const KeyCase& c : cases) {
        WindowsInputTranslator translator;
        std::optional<InputEvent> event = translator.translate(c.record);
        ASSERT_TRUE(event.has_value()) << c.name;
        ASSERT_EQ(event->type, InputEvent::Type::key) << c.name;
        EXPECT_EQ(event->key.scanCode, c.scan) << c.name;
        EXPECT_EQ(event->key.charCode, c.ch) << c.name;
        EXPECT_EQ(event->key.shiftState, c.shift) << c.name;
    }
}

TEST(WindowsInput, NothingForWhatMeansNothing) {
    WindowsInputTranslator translator;
    EXPECT_FALSE(translator.translate(keyRecord('A', 30, L'a', 0, false)));  // release
    EXPECT_FALSE(translator.translate(keyRecord(VK_SHIFT, 42, 0, SHIFT_PRESSED)));
    EXPECT_FALSE(translator.translate(keyRecord(VK_CONTROL, 29, 0, LEFT_CTRL_PRESSED)));
    EXPECT_FALSE(translator.translate(keyRecord(VK_MENU, 56, 0, LEFT_ALT_PRESSED)));
    INPUT_RECORD focus{};
    focus.EventType = FOCUS_EVENT;
    EXPECT_FALSE(translator.translate(focus));
    EXPECT_FALSE(translator.translate(mouseRecord(5, 5, 0, MOUSE_WHEELED)));
    EXPECT_FALSE(translator.translate(mouseRecord(5, 5, 0, MOUSE_MOVED)));  // nothing held
}

TEST(WindowsInput, MouseGivesTheCellAndTheButtons) {
    WindowsInputTranslator translator;
    std::optional<InputEvent> press =
        translator.translate(mouseRecord(4, 23, FROM_LEFT_1ST_BUTTON_PRESSED));
    ASSERT_TRUE(press);
    EXPECT_EQ(press->type, InputEvent::Type::pointer);
    EXPECT_EQ(press->pointer.row, 24);
    EXPECT_EQ(press->pointer.column, 5);
    EXPECT_EQ(press->pointer.buttons, 1);
    std::optional<InputEvent> drag =
        translator.translate(mouseRecord(5, 20, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->pointer.row, 21);
    EXPECT_EQ(drag->pointer.buttons, 1);
    std::optional<InputEvent> release = translator.translate(mouseRecord(5, 20, 0));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->pointer.buttons, 0);
    std::optional<InputEvent> right =
        translator.translate(mouseRecord(0, 0, RIGHTMOST_BUTTON_PRESSED));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->pointer.buttons, 2);
    EXPECT_EQ(right->pointer.row, 1);
    EXPECT_EQ(right->pointer.column, 1);
}

TEST(WindowsInput, ThePointerOutsideTheScreenCountsForNothing) {
    WindowsInputTranslator translator;
    // A click below the 25 rows or right of the 80 columns of a larger window.
    EXPECT_FALSE(translator.translate(mouseRecord(4, 28, FROM_LEFT_1ST_BUTTON_PRESSED)));
    EXPECT_FALSE(translator.translate(mouseRecord(4, 28, 0)));
    EXPECT_FALSE(translator.translate(mouseRecord(85, 3, FROM_LEFT_1ST_BUTTON_PRESSED)));
    // Held inside, let go outside: the next record inside tells the release.
    ASSERT_TRUE(translator.translate(mouseRecord(4, 4, FROM_LEFT_1ST_BUTTON_PRESSED)));
    EXPECT_FALSE(translator.translate(mouseRecord(4, 30, 0)));
    std::optional<InputEvent> back = translator.translate(mouseRecord(4, 4, 0, MOUSE_MOVED));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pointer.buttons, 0);
}

TEST(WindowsInput, AWindowSizeRecordIsNoted) {
    WindowsInputTranslator translator;
    INPUT_RECORD size{};
    size.EventType = WINDOW_BUFFER_SIZE_EVENT;
    EXPECT_FALSE(translator.translate(size));
    EXPECT_TRUE(translator.takeResized());
    EXPECT_FALSE(translator.takeResized());
}

}  // namespace
}  // namespace tolmir
