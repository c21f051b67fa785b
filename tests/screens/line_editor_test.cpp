// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;

Script enterKey() {
    return key(scan::enter, 13);
}
Script backspaceKey() {
    return key(scan::backspace, 8);
}
Script escKey() {
    return key(scan::esc, 27);
}
Script ext(std::uint8_t scanCode) {
    return key(scanCode);
}

struct EditCase {
    const char* name;
    std::string initial;
    int limit;
    std::vector<Script> keys;  // Enter follows
    std::string expected;
    int bells;
};

class LineEditorCases : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorCases, GivesTheTextAndBeepsAsExpected) {
    const EditCase& c = GetParam();
    ScriptedConsole console;
    for (const Script& s : c.keys) console.backend.add(s);
    console.backend.add(enterKey());
    placeCursor(24, 45, false, 6, 7);

    EXPECT_EQ(editLine(c.initial, c.limit), c.expected);
    EXPECT_EQ(console.backend.bells(), c.bells);
    EXPECT_EQ(console.backend.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorCases,
    ::testing::Values(
        EditCase{
            "SeventeenIntoSixteen", "", 16, {text("ABCDEFGHIJKLMNOPQ")}, "ABCDEFGHIJKLMNOP", 1},
        EditCase{"InsertIntoAFullTextLosesTheLast",
                 "",
                 16,
                 {text("ABCDEFGHIJKLMNOP"), ext(scan::home), text("Z")},
                 "ZABCDEFGHIJKLMNO",
                 0},
        EditCase{"OverwriteOnEmptyTakesNothing",
                 "",
                 16,
                 {ext(scan::insert), text("ab"), ext(scan::insert), text("cd")},
                 "cd",
                 2},
        EditCase{"OverwriteInsideReplaces",
                 "",
                 16,
                 {text("abc"), ext(scan::home), ext(scan::insert), text("XY")},
                 "XYc",
                 0},
        EditCase{"OverwriteStopsAtTheEndOfTheText",
                 "",
                 16,
                 {text("abc"), ext(scan::end), ext(scan::insert), text("XY")},
                 "abX",
                 1},
        EditCase{"BackspaceAtZeroDoesNothing", "", 16, {backspaceKey(), text("x")}, "x", 0},
        EditCase{"BackspaceRemovesBeforeTheCursor",
                 "",
                 16,
                 {text("abc"), ext(scan::left), backspaceKey()},
                 "ac",
                 0},
        EditCase{"DeleteRemovesUnderTheCursor",
                 "",
                 16,
                 {text("abc"), ext(scan::home), ext(scan::del)},
                 "bc",
                 0},
        EditCase{"DeleteAtTheEndShowsNothing", "", 16, {text("ab"), ext(scan::del)}, "ab", 0},
        EditCase{"EndOnEmptyStaysAtZero", "", 16, {ext(scan::end), text("z")}, "z", 0},
        EditCase{"EndGoesToTheLastCharacter",
                 "",
                 16,
                 {text("abc"), ext(scan::end), text("x")},
                 "abxc",
                 0},
        EditCase{"RightStopsBeforeTheLastCharacter",
                 "",
                 16,
                 {text("ab"), ext(scan::home), ext(scan::right), ext(scan::right), text("X")},
                 "aXb",
                 0},
        EditCase{"EscBeepsAndDoesNotCancel", "", 16, {text("ab"), escKey()}, "ab", 1},
        EditCase{"OtherKeysBeep", "", 16, {ext(scan::up), key(scan::tab, 9), text("a")}, "a", 2},
        EditCase{"OnlyBlanksGiveEmpty", "", 16, {text("   ")}, "", 0},
        EditCase{"ClearedFieldGivesEmpty",
                 "Smith",
                 16,
                 {ext(scan::end), ext(scan::right), backspaceKey(), backspaceKey(), backspaceKey(),
                  backspaceKey(), ext(scan::home), ext(scan::del)},
                 "",
                 0},
        EditCase{"CtrlLeftFromTheEndToTheLastWord",
                 "",
                 16,
                 {text("ab cd"), ext(scan::ctrlLeft), text("X")},
                 "ab Xcd",
                 0},
        EditCase{"CtrlLeftInsideAWordToThePreviousWord",
                 "",
                 16,
                 {text("xx ab cd"), ext(scan::left), ext(scan::ctrlLeft), text("Y")},
                 "xx Yab cd",
                 0},
        EditCase{"CtrlLeftStopsAtZero",
                 "",
                 16,
                 {text("ab cd"), ext(scan::left), ext(scan::ctrlLeft), text("Z")},
                 "Zab cd",
                 0},
        EditCase{"CtrlRightToTheNextWord",
                 "",
                 16,
                 {text("ab  cd"), ext(scan::home), ext(scan::ctrlRight), text("X")},
                 "ab  Xcd",
                 0},
        EditCase{"CtrlRightStopsAtTheLastCharacter",
                 "",
                 16,
                 {text("abc"), ext(scan::home), ext(scan::ctrlRight), text("X")},
                 "abXc",
                 0},
        EditCase{"StartingTextIsKept", "Smith", 16, {ext(scan::end), text("e")}, "Smiteh", 0},
        EditCase{"HighCharactersAreTyped", "", 16, {key(0, 0x9A)}, "\x9A", 0},
        // A paste is text: its line breaks and tabs do not end the field, the rest is typed.
        EditCase{"APastedLineBreakIsNoEnter", "", 16, {paste("Smith\rJones")}, "SmithJones", 0},
        EditCase{"APasteIsTypedWhereTheCursorIs",
                 "Smith",
                 16,
                 {ext(scan::end), paste("\t-\nJones\r\n")},
                 "Smit-Jonesh",
                 0},
        // One beep for what does not fit, and the rest of the paste is dropped; typing goes on.
        EditCase{"APasteTooLongBeepsOnce",
                 "",
                 8,
                 {paste("Abcdefghijklmnop"), backspaceKey(), text("Z")},
                 "AbcdefgZ",
                 1}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

TEST(LineEditor, DrawsAtTheAnchorWithTheCursorShapeOfEachMode) {
    ScriptedConsole console;
    setColours(7, 0);
    placeCursor(24, 45, false, 6, 7);
    // Given: the text typed, then overwrite mode, then a key that the test inspects after.
    console.backend.add({text("Smith"), ext(scan::insert)});
    console.backend.add(waitTicks(1));
    console.backend.add(enterKey());

    // The editor draws before it waits, so the last shown screen is the overwrite state.
    const std::string result = editLine("", 16);
    EXPECT_EQ(result, "Smith");
    const ScreenBuffer& shown = console.backend.lastShown();
    EXPECT_EQ(cellText(shown, 24, 45, 5), "Smith");
    EXPECT_EQ(shown.cursor.row, 24);
    EXPECT_EQ(shown.cursor.column, 50);
    EXPECT_TRUE(shown.cursor.visible);
    EXPECT_EQ(shown.cursor.startLine, 1);
    EXPECT_EQ(shown.cursor.endLine, 7);
    // Hidden again once the text is returned.
    EXPECT_FALSE(console.screen().cursor.visible);
}

TEST(LineEditor, InsertModeShowsAnUnderline) {
    ScriptedConsole console;
    placeCursor(24, 45, false, 1, 7);
    console.backend.add({text("ab"), waitTicks(1), enterKey()});
    editLine("", 16);
    const ScreenBuffer& shown = console.backend.lastShown();
    EXPECT_EQ(shown.cursor.column, 47);
    EXPECT_EQ(shown.cursor.startLine, 6);
    EXPECT_EQ(shown.cursor.endLine, 7);
}

}  // namespace
}  // namespace tolmir
