// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/name_list_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "doubles/screen_dump.h"
#include "list_screen_fixture.h"
#include "pipeline/name_run.h"
#include "support/play_sound.h"

namespace tolmir {
namespace {

using testing::altF5;
using testing::blinkBit;
using testing::del;
using testing::down;
using testing::esc;
using testing::ListScreenTest;
using testing::namedEntry;
using testing::TypingToFindTest;
using Records = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct NameCellCase {
    const char* name;
    std::int32_t count;
    const char* expected;
};

class NameCellTexts : public ::testing::TestWithParam<NameCellCase> {};

TEST_P(NameCellTexts, FollowTheCountRules) {
    const NameCellCase& c = GetParam();
    const std::string cell = nameCellText(namedEntry(c.name, c.count));
    EXPECT_EQ(cell, c.expected);
    EXPECT_EQ(cell.size(), 18u);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, NameCellTexts,
    ::testing::Values(NameCellCase{"Smith", 5, "Smith            5"},
                      NameCellCase{"Smith", 0, "Smith            0"},
                      NameCellCase{"Smith", 42, "Smith           42"},
                      NameCellCase{"Smith", -7, "Smith           -7"},
                      NameCellCase{"SMITH", 123, "SMITH          123"},
                      NameCellCase{"SMITH", -123, "SMITH         -123"},
                      NameCellCase{"Abcdefghijklmnop", 123, "Abcdefghijklmnop**"},
                      NameCellCase{"Abcdefghijklmnop", 99, "Abcdefghijklmnop99"},
                      NameCellCase{"Abcdefghijklmno", 123, "Abcdefghijklmno123"},
                      NameCellCase{"Abcdefghijklmn", -123, "Abcdefghijklmn-123"},
                      NameCellCase{"Abcdefghijklmno", -123, "Abcdefghijklmno **"},
                      // Counts above 16 bits are shown as they are, never wrapped.
                      NameCellCase{"Smith", 70000, "Smith        70000"},
                      NameCellCase{"Li", 1234567890, "Li      1234567890"},
                      NameCellCase{"Smith", -40000, "Smith       -40000"}));

class NameListEditorTest : public ListScreenTest {
  protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        makeTable({{"Jones", 0}, {"NAME", 3}, {"Smith", 7}, {"Smyth", 2}});
        setListBox(cb);
        changeCount = 99;  // the editor starts the count afresh
    }

    int run() { return runScreen(runNameListEditor); }
};

TEST_F(NameListEditorTest, ShowsEveryNameInItsCellWithTheButtons) {
    console.backend.add({waitTicks(1), esc()});
    EXPECT_EQ(run(), 1);
    const ScreenBuffer& shown = console.backend.lastShown();
    EXPECT_EQ(cellText(shown, 2, 3, 19), "Jones            0 ");
    EXPECT_EQ(cellText(shown, 3, 3, 18), "NAME             3");
    EXPECT_EQ(cellText(shown, 5, 3, 18), "Smyth            2");
    std::string buttons(80, ' ');
    buttons.replace(1, 11, "  Proceed  ");
    buttons.replace(14, 15, "  Delete Name  ");
    buttons.replace(34, 13, "  Edit Name  ");
    buttons.replace(69, 8, "  Quit  ");
    EXPECT_EQ(cellText(shown, 25, 1, 80), buttons);
    EXPECT_EQ(changeCount, 0);
}

TEST_F(NameListEditorTest, DeleteSlatesTheNameAndEscProceeds) {
    // Given: Smith (item 3) deleted, then the screen looked at before Esc.
    console.backend.add({down(), down(), del(), waitTicks(1), esc()});
    EXPECT_EQ(run(), 1);
    const ScreenBuffer& shown = console.backend.lastShown();
    EXPECT_EQ(cellText(shown, 4, 3, 18), "Smith           -7");
    EXPECT_NE(shown.at(4, 3).attr & blinkBit, 0);  // current and marked
    EXPECT_EQ(changeCount, 1);
    EXPECT_EQ(records(), (Records{{3, 0}}));
    EXPECT_EQ(cb.startItem, 3);
}

TEST_F(NameListEditorTest, EditByTypingAnotherNameRecordsTheReplacement) {
    console.backend.add(
        {down(), down(), down(), key(scan::enter, 13), text("SMITH"), key(scan::enter, 13), esc()});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(records(), (Records{{4, 3}}));
    EXPECT_EQ(entry(4).usageCount, -2);
}

TEST_F(NameListEditorTest, TheEditButtonReadsTheNewNameFromTheKeyboard) {
    // Given Smyth (item 4) current and the Edit button clicked: the release arrives while
    // the line editor reads the keys.
    cb.startItem = 4;
    console.backend.add({press(25, 40), release(25, 40), text("Smythe"), key(scan::enter, 13),
                         waitTicks(1), esc()});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(trimmedName(entry(4)), "Smythe");
    EXPECT_EQ(entry(4).editMark, 1);
    EXPECT_EQ(records(), Records{});
}

TEST_F(NameListEditorTest, StartsWithSequence1AndSignalsWithSequence11) {
    // Given Up on the first item and Enter on a slated name: two error signals.
    console.backend.add({key(scan::up), down(), down(), del(), key(scan::enter, 13), esc()});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(console.clock.ticksWaited(),
              static_cast<std::uint64_t>(soundTicks(1) + 2 * soundTicks(11)));
}

TEST_F(NameListEditorTest, APasteIsOneKeyWithoutAMeaning) {
    // Its line break opens no editor and its letters type nothing: one error signal, then
    // Esc still proceeds; a paste into the editor's field is typed there, without its break.
    console.backend.add({down(), down(), paste("Smith\rJones"), esc()});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(console.clock.ticksWaited(),
              static_cast<std::uint64_t>(soundTicks(1) + soundTicks(11)));
    EXPECT_EQ(records(), Records{});

    console.backend.add(
        {key(scan::enter, 13), paste("Smith\rJones"), key(scan::enter, 13), waitTicks(1), esc()});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(trimmedName(entry(3)), "SmithJones");
}

TEST_F(NameListEditorTest, QuitAfterAChangeAnswersMinusOneAndKeepsTheRecord) {
    console.backend.add({down(), down(), del(), altF5()});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(records(), (Records{{3, 0}}));
}

TEST_F(NameListEditorTest, TheQuitButtonAnswersMinusOne) {
    console.backend.add(press(25, 72));  // the list ends on the press
    EXPECT_EQ(run(), -1);
}

TEST_F(TypingToFindTest, TheCurrentNameIsTheFirstBeginningWithTheTextTyped) {
    struct Case {
        const char* name;
        Script keys;
        bool accents;
        std::int16_t current;  // after the keys
        int errorSignals;
        std::string searchRow;  // row 24 while the text stands
    };
    const Script backspace = key(0x0E, 8);
    const std::vector<Case> cases = {
        {"two letters", text("sm"), false, 7, 0, " Find: sm"},
        {"a third", text("smy"), false, 8, 0, " Find: smy"},
        {"without regard to case", text("SMY"), false, 8, 0, " Find: SMY"},
        {"Backspace shortens", Script{text("smy")[0], text("smy")[1], text("smy")[2], backspace[0]},
         false, 7, 0, " Find: sm"},
        {"an apostrophe", text("o'b"), false, 6, 0, " Find: o'b"},
        {"a blank", text("van d"), false, 9, 0, " Find: van d"},
        {"no match keeps the position and the text",
         Script{text("sm")[0], text("sm")[1], text("x")[0]}, false, 7, 1, " Find: sm"},
        {"no match at all", text("q"), false, 1, 1, ""},
        {"an accented letter typed as it is", text("m\x81"), false, 3, 0,
         " Find: m\xC3\xBC"},  // ü as the screen shows it
        {"without the accents rule u is not \x81", text("mu"), false, 4, 0, " Find: mu"},
        {"with the accents rule u is \x81 too", text("mu"), true, 3, 0, " Find: mu"},
        {"a pause of 1.5 s starts a new text", Script{text("s")[0], waitTicks(28)[0], text("m")[0]},
         false, 2, 0, " Find: m"},
        {"a movement key ends the text",
         Script{text("smy")[0], text("smy")[1], text("smy")[2], key(scan::up)[0], text("a")[0]},
         false, 1, 0, " Find: a"},
        {"a movement key blanks the row", Script{text("smy")[0], key(scan::down)[0]}, false, 8, 0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        letters = c.accents ? CaseLetters::withAccents : CaseLetters::plain;
        cb.startItem = 1;
        const std::uint64_t before = console.clock.ticksWaited();
        console.backend.add(c.keys);
        console.backend.add({waitTicks(1), esc()});
        EXPECT_EQ(runScreen(runNameListEditor), 1);
        EXPECT_EQ(cb.startItem, c.current);
        EXPECT_EQ(dumpRow(console.backend.lastShown(), 24), c.searchRow);
        EXPECT_EQ(console.clock.ticksWaited() - before,
                  static_cast<std::uint64_t>(soundTicks(1) + c.errorSignals * soundTicks(11)));
    }
}

// Enter, Del and the function keys keep their meaning: Del acts on the name found.
TEST_F(TypingToFindTest, DelActsOnTheNameFoundAndEndsTheText) {
    console.backend.add({text("smy"), del(), waitTicks(1), esc()});
    EXPECT_EQ(runScreen(runNameListEditor), 1);
    EXPECT_EQ(records(), (Records{{8, 0}}));
    EXPECT_EQ(dumpRow(console.backend.lastShown(), 24), "");
}

}  // namespace
}  // namespace tolmir
