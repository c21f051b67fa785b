// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace tolmir {
namespace {

struct Expected {
    int scan;
    int ch;
    int shift;
};

void expectKey(const std::optional<KeyEvent>& key, Expected want, const char* what) {
    ASSERT_TRUE(key.has_value()) << what;
    EXPECT_EQ(key->scanCode, want.scan) << what;
    EXPECT_EQ(key->charCode, want.ch) << what;
    EXPECT_EQ(key->shiftState, want.shift) << what;
}

TEST(TerminalKeysTest, CursesKeysGivePcCodes) {
    ExtendedKeyCodes extended{553, 568, 540, 535, 570, 565};
    struct Case {
        int code;
        Expected want;
        const char* name;
    } cases[] = {
        {KEY_F(1), {59, 0, 0}, "F1"},
        {KEY_F(10), {68, 0, 0}, "F10"},
        {KEY_F(11), {133, 0, 0}, "F11"},
        {KEY_F(12), {134, 0, 0}, "F12"},
        {KEY_F(13), {84, 0, 2}, "Shift+F1"},
        {KEY_F(29), {98, 0, 4}, "Ctrl+F5"},
        {KEY_F(53), {108, 0, 8}, "Alt+F5"},
        {KEY_F(60), {140, 0, 8}, "Alt+F12"},
        {KEY_UP, {72, 0, 0}, "Up"},
        {KEY_DOWN, {80, 0, 0}, "Down"},
        {KEY_LEFT, {75, 0, 0}, "Left"},
        {KEY_RIGHT, {77, 0, 0}, "Right"},
        {KEY_HOME, {71, 0, 0}, "Home"},
        {KEY_END, {79, 0, 0}, "End"},
        {KEY_PPAGE, {73, 0, 0}, "PgUp"},
        {KEY_NPAGE, {81, 0, 0}, "PgDn"},
        {KEY_IC, {82, 0, 0}, "Insert"},
        {KEY_DC, {83, 0, 0}, "Delete"},
        {KEY_ENTER, {28, 13, 0}, "keypad Enter"},
        {KEY_BACKSPACE, {14, 8, 0}, "Backspace"},
        {KEY_BTAB, {15, 0, 2}, "Shift+Tab"},
        {KEY_SLEFT, {75, 0, 2}, "Shift+Left"},
        {553, {115, 0, 4}, "Ctrl+Left"},
        {568, {116, 0, 4}, "Ctrl+Right"},
        {540, {119, 0, 4}, "Ctrl+Home"},
        {535, {117, 0, 4}, "Ctrl+End"},
        {570, {132, 0, 4}, "Ctrl+PgUp"},
        {565, {118, 0, 4}, "Ctrl+PgDn"},
    };
    for (const Case& c : cases) expectKey(keyFromCursesCode(c.code, extended), c.want, c.name);
}

TEST(TerminalKeysTest, ExtendedCodesDependOnTheTerminal) {
    // The code one terminal type gives Ctrl+Left means nothing under another.
    ExtendedKeyCodes xterm{550, 565, -1, -1, -1, -1};
    expectKey(keyFromCursesCode(550, xterm), {115, 0, 4}, "Ctrl+Left");
    expectKey(keyFromCursesCode(565, xterm), {116, 0, 4}, "Ctrl+Right");
    EXPECT_FALSE(keyFromCursesCode(553, xterm).has_value());
    EXPECT_FALSE(keyFromCursesCode(KEY_F(61), xterm).has_value());
    EXPECT_FALSE(keyFromCursesCode(KEY_MOUSE, xterm).has_value());
}

TEST(TerminalKeysTest, CharactersGiveTheirKeys) {
    struct Case {
        char32_t ch;
        Expected want;
        const char* name;
    } cases[] = {
        {13, {28, 13, 0}, "Enter"},
        {27, {1, 27, 0}, "Esc"},
        {8, {14, 8, 0}, "Backspace 8"},
        {127, {14, 8, 0}, "Backspace 127"},
        {9, {15, 9, 0}, "Tab"},
        {3, {70, 0, 4}, "Ctrl+C as Ctrl-Break"},
        {1, {30, 1, 4}, "Ctrl+A"},
        {26, {44, 26, 4}, "Ctrl+Z"},
        {'a', {30, 'a', 0}, "a"},
        {'A', {30, 'A', 2}, "A"},
        {'q', {16, 'q', 0}, "q"},
        {'m', {50, 'm', 0}, "m"},
        {'1', {2, '1', 0}, "1"},
        {'0', {11, '0', 0}, "0"},
        {'!', {2, '!', 2}, "!"},
        {' ', {57, ' ', 0}, "space"},
        {'/', {53, '/', 0}, "/"},
        {'\\', {43, '\\', 0}, "backslash"},
        {'~', {41, '~', 2}, "~"},
        {U'é', {0x56, 130, 0}, "e acute"},
        {U'Ñ', {0x56, 165, 0}, "N tilde"},
        {U'½', {0x56, 171, 0}, "one half"},
    };
    for (const Case& c : cases) expectKey(keyFromCharacter(c.ch), c.want, c.name);
}

TEST(TerminalKeysTest, EveryPrintableAsciiCharacterHasAScanCode) {
    for (char32_t ch = 32; ch < 127; ++ch) {
        auto key = keyFromCharacter(ch);
        ASSERT_TRUE(key.has_value()) << static_cast<char>(ch);
        EXPECT_NE(key->scanCode, 0) << static_cast<char>(ch);
        EXPECT_EQ(key->charCode, ch);
    }
}

TEST(TerminalKeysTest, CharactersWithoutCodePageCodeAreDropped) {
    EXPECT_FALSE(keyFromCharacter(U'€').has_value());
    EXPECT_FALSE(keyFromCharacter(U'☺').has_value());  // a glyph of the control range
    EXPECT_FALSE(keyFromCharacter(0x4E2D).has_value());
}

TEST(TerminalKeysTest, EscThenADigitIsAltDigit) {
    expectKey(altKeyFromCharacter('1'), {120, 0, 8}, "Alt+1");
    expectKey(altKeyFromCharacter('5'), {124, 0, 8}, "Alt+5");
    expectKey(altKeyFromCharacter('9'), {128, 0, 8}, "Alt+9");
    expectKey(altKeyFromCharacter('0'), {129, 0, 8}, "Alt+0");
    EXPECT_FALSE(altKeyFromCharacter('a').has_value());
    EXPECT_FALSE(altKeyFromCharacter(27).has_value());
}

}  // namespace
}  // namespace tolmir
