// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pick_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "doubles/screen_dump.h"
#include "input/start_input.h"
#include "support/play_sound.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

constexpr int errorSoundSequence = 11;

// Items read "Item 00017"; the fixture's list has the name list editor's layout and buttons.
class PickListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        startInput(cb);
        cb.boxTop = 1;
        cb.boxLeft = 1;
        cb.boxBottom = 20;
        cb.boxRight = 80;
        cb.startItem = 1;
        cb.toneOff = 0;
        setup.layout = PickLayout::nameColumns;
        setup.errorSound = errorSoundSequence;
        setup.buttons = {{"  Proceed  ", 2, PickCommand::proceed},
                         {"  Delete Name  ", 15, PickCommand::remove},
                         {"  Edit Name  ", 35, PickCommand::enter},
                         {"  Quit  ", 70, PickCommand::quit}};
        setup.cell = [this](std::int32_t item, PickCell* cell) {
            ++fetched;
            char text[16];
            std::snprintf(text, sizeof text, "Item %05d", static_cast<int>(item));
            cell->text = text;
            cell->marked = marked.count(item) != 0;
            return Status::ok();
        };
    }

    void useItems(std::int32_t count) { setup.itemCount = count; }

    // Runs the list on `script`; the list's own screen is the one last shown while waiting.
    int run(std::initializer_list<Script> script) {
        // The script goes behind events the test has already queued, so PickListPaging can queue
        // its keys first and pass just the Esc here.
        console.backend.add(script);
        int result = 0;
        status = runPickList(cb, setup, &result);
        EXPECT_EQ(console.backend.pending(), 0u) << "the list ended before its script";
        return result;
    }

    const ScreenBuffer& shown() { return console.backend.lastShown(); }

    // The item shown in cell k (1 to 72 of the 4 x 18 layout), 0 for a blank cell.
    int itemInCell(int k) {
        // Cells run down a column before the next begins: k = 20 gives row 2 + 19 % 18 = 3 and
        // column 3 + 19 / 18 * 19 = 22. The division must come before the multiplication.
        const int row = 2 + (k - 1) % 18;
        const int column = 3 + (k - 1) / 18 * 19;
        const std::string text = cellText(shown(), row, column, 10);
        // The number is read in base 10, so "00017" gives 17 in spite of its zeros, and a blank
        // cell never reaches stoi, which would throw on it.
        return text.rfind("Item ", 0) == 0 ? std::stoi(text.substr(5)) : 0;
    }

    // The item drawn in the current colour.
    int currentItem() {
        for (int k = 1; k <= 72; ++k) {
            const int row = 2 + (k - 1) % 18;
            const int column = 3 + (k - 1) / 18 * 19;
            // The mask drops bit 7, the blink bit, which is set when the current item is also
            // marked.
            if ((shown().at(row, column).attr & 0x7F) == cb.currentAttr) return itemInCell(k);
        }
        return 0;
    }

    int errorSignals() {
        return static_cast<int>(console.clock.ticksWaited()) / soundTicks(errorSoundSequence);
    }

    testing::ScriptedConsole console;
    ControlBlock cb;
    PickListSetup setup;
    Status status;
    std::set<std::int32_t> marked;
    int fetched = 0;
};

// Esc after a pause, so that the list shows its screen while it waits for it.
Script esc() {
    Script s = waitTicks(1);
    s.push_back(key(scan::esc, 27).front());
    return s;
}

// One paging run: the keys go in with item start current, then the item in the first cell, the
// current item and the number of signals are compared.
struct PagingCase {
    const char* name;
    std::int32_t items;
    std::int16_t start;
    std::vector<std::uint8_t> keys;  // scan codes of extended keys
    int firstShown;
    int current;
    int errors;
};

// gtest finds this by argument-dependent lookup, so a failing case is reported by its name and not
// as raw bytes. It has to stay in the namespace of the type.
void PrintTo(const PagingCase& c, std::ostream* os) {
    *os << c.name;
}

class PickListPaging : public PickListTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PickListPaging, MovesThePageAsTheKeysSay) {
    const PagingCase& c = GetParam();
    useItems(c.items);
    cb.startItem = c.start;
    Script script;
    for (std::uint8_t k : c.keys) script.push_back(key(k).front());
    console.backend.add(script);
    EXPECT_EQ(run({esc()}), 1);
    EXPECT_EQ(itemInCell(1), c.firstShown);
    EXPECT_EQ(currentItem(), c.current);
    EXPECT_EQ(errorSignals(), c.errors);
    EXPECT_EQ(cb.startItem, c.current);  // written back
}

// With 73 items, Right from 60 aims at 78 and stops at 73; the page shifts by a whole column, so
// cell 1 shows 19. Down from 72 shifts it by a single item, and cell 1 shows 2. A Right or Left
// cut short by an end is silent, and so is PgDn on the last item, whereas Up or Down with nowhere
// to go gives the signal.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickListPaging,
    ::testing::Values(
        PagingCase{"firstPage", 73, 1, {}, 1, 1, 0},
        PagingCase{"downOnTheLastCellMovesByOne", 73, 72, {scan::down}, 2, 73, 0},
        PagingCase{"rightMovesByAColumn", 73, 60, {scan::right}, 19, 73, 0},
        PagingCase{"rightWithinThePage", 73, 1, {scan::right, scan::right}, 1, 37, 0},
        PagingCase{"leftStopsAtTheFirst", 73, 5, {scan::left}, 1, 1, 0},
        PagingCase{"endEndsThePageWithTheLast", 73, 1, {scan::end}, 19, 73, 0},
        PagingCase{"homeAfterEnd", 73, 1, {scan::end, scan::home}, 1, 1, 0},
        PagingCase{"upOnTheFirstCellMovesByOne", 73, 73, {scan::pgUp, scan::up}, 18, 18, 0},
        PagingCase{"pgDnFirstToTheLastCell", 200, 1, {scan::pgDn}, 1, 72, 0},
        PagingCase{"pgDnTwiceTurnsThePage", 200, 1, {scan::pgDn, scan::pgDn}, 73, 144, 0},
        PagingCase{"pgDnOnTheLastItem", 73, 73, {scan::pgDn}, 19, 73, 0},
        PagingCase{
            "pgUpFirstToTheFirstCell", 200, 1, {scan::pgDn, scan::pgDn, scan::pgUp}, 73, 73, 0},
        PagingCase{"pgUpTwiceTurnsThePageBack",
                   200,
                   1,
                   {scan::pgDn, scan::pgDn, scan::pgUp, scan::pgUp},
                   1,
                   1,
                   0},
        PagingCase{"upOnTheFirstItem", 73, 1, {scan::up}, 1, 1, 1},
        PagingCase{"downOnTheLastItem", 73, 73, {scan::down}, 19, 73, 1},
        PagingCase{"oneItemUpAndDown", 1, 1, {scan::up, scan::down}, 1, 1, 2},
        PagingCase{"unknownKey", 73, 3, {scan::f1}, 1, 3, 1},
        PagingCase{"startBeyondTheEnd", 30, 500, {}, 1, 30, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// 72 items fill the 4 x 18 cells exactly, so 73 is the smallest count that needs the bar. It takes
// the place of the frame's bottom line, with arrows at columns 2 and 79 and the track between
// them.
TEST_F(PickListTest, ABarOnRow20OnlyWhenTheItemsDoNotFit) {
    useItems(72);
    run({esc()});
    EXPECT_EQ(shown().at(20, 2).ch, 196);  // the frame's bottom line
    EXPECT_EQ(shown().at(20, 79).ch, 196);
    EXPECT_EQ(itemInCell(72), 72);

    useItems(73);
    run({esc()});
    EXPECT_EQ(shown().at(20, 2).ch, 27);
    EXPECT_EQ(shown().at(20, 79).ch, 26);
    EXPECT_EQ(shown().at(20, 3).ch, 178);  // the thumb on the first item
}

TEST_F(PickListTest, CellsFillAColumnBeforeTheNextAndLaterCellsStayBlank) {
    useItems(20);
    run({esc()});
    EXPECT_EQ(itemInCell(18), 18);
    EXPECT_EQ(itemInCell(19), 19);  // top of the second column, column 22
    EXPECT_EQ(cellText(shown(), 2, 22, 10), "Item 00019");
    // Cell 21 is row 4 of the second column, one past the last item; it has no text but is still
    // painted in the text colour.
    EXPECT_EQ(itemInCell(21), 0);
    EXPECT_EQ(shown().at(4, 22).attr, cb.textAttr);
}

TEST_F(PickListTest, ColoursOfPlainMarkedAndCurrentItems) {
    useItems(10);
    marked = {2, 3};
    cb.startItem = 3;
    run({esc()});
    EXPECT_EQ(shown().at(2, 3).attr, cb.textAttr);
    EXPECT_EQ(shown().at(3, 3).attr, cb.markedAttr);
    EXPECT_EQ(shown().at(4, 3).attr, cb.currentAttr | 0x80);  // current and marked blinks
    // The item text has 10 characters and the cell 19, so the rest must come out as blanks.
    EXPECT_EQ(cellText(shown(), 2, 3, 19), "Item 00001         ");
}

TEST_F(PickListTest, ButtonsOnRow25) {
    useItems(10);
    run({esc()});
    EXPECT_EQ(cellText(shown(), 25, 2, 11), "  Proceed  ");
    EXPECT_EQ(cellText(shown(), 25, 15, 15), "  Delete Name  ");
    EXPECT_EQ(cellText(shown(), 25, 35, 13), "  Edit Name  ");
    EXPECT_EQ(cellText(shown(), 25, 70, 8), "  Quit  ");
    // Quit is 8 wide from column 70, so 77 is its last cell. Proceed ends at column 12, which
    // leaves 13 blank.
    EXPECT_EQ(shown().at(25, 2).attr, 0x70);
    EXPECT_EQ(shown().at(25, 77).attr, 0x70);
    EXPECT_EQ(shown().at(25, 13).ch, ' ');
}

struct EndCase {
    const char* name;
    Script input;
    int result;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class PickListEnd : public PickListTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PickListEnd, ReturnsTheChoice) {
    useItems(10);
    console.backend.add(GetParam().input);
    // Cases that must not end the list close with Esc and so answer 1; had the list ended earlier,
    // the Esc would still be queued and run would report it.
    EXPECT_EQ(run({}), GetParam().result);
    EXPECT_TRUE(status.isOk());
}

// The event helpers each return a Script of their own while EndCase holds a single one, so the
// events are joined here in order.
Script concat(std::initializer_list<Script> parts) {
    Script all;
    for (const Script& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The third argument of key is the shift state: 8 alone quits with -1, while 10, which is 8 | 2,
// does not. A press at column 78 lies just outside Quit and is ignored, as is a press of button 2
// inside it.
INSTANTIATE_TEST_SUITE_P(
    Results, PickListEnd,
    ::testing::Values(
        EndCase{"esc", esc(), 1}, EndCase{"altF5", key(scan::altF5, 0, 8), -1},
        EndCase{"altShiftF5IsNoQuit", concat({key(scan::altF5, 0, 10), esc()}), 1},
        // A button acts on the press; the list has ended before the release.
        EndCase{"proceedButton", press(25, 12), 1}, EndCase{"quitButton", press(25, 70), -1},
        EndCase{"besideTheQuitButton", concat({press(25, 78), release(25, 78), esc()}), 1},
        EndCase{"rightButtonOnQuit", concat({press(25, 72, 2), release(25, 72), esc()}), 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PickListTest, AltWithShiftF5GivesTheErrorSignal) {
    useItems(10);
    run({key(scan::altF5, 0, 8 | 2), esc()});
    EXPECT_EQ(errorSignals(), 1);
}

TEST_F(PickListTest, NoErrorSignalWithToneOff) {
    // With one item, Up has nowhere to go and would give the signal if toneOff were still the 0
    // from SetUp.
    useItems(1);
    cb.toneOff = 11;
    run({key(scan::up), text("x"), esc()});
    EXPECT_EQ(errorSignals(), 0);
}

// The second column of cells starts at screen column 22, and row 4 is its third cell: 18 + 3 = 21.
// The second click falls on cell 40, past the 30 items, and must leave 21 current.
TEST_F(PickListTest, ClickOnACellMakesItCurrentAndBeyondTheLastDoesNothing) {
    useItems(30);
    // Given a click on column 2, row 3 (item 21), then on a blank cell of column 3
    run({press(4, 25), release(4, 25), press(5, 45), release(5, 45), esc()});
    EXPECT_EQ(currentItem(), 21);
}

TEST_F(PickListTest, DragMovesTheHighlight) {
    useItems(30);
    // The pointer jumps from row 3 to row 6, so the item must follow from the position and not
    // from counting moves: row 6 is the fifth cell.
    run({press(2, 5), move(3, 5), move(6, 5), release(6, 5), esc()});
    EXPECT_EQ(currentItem(), 5);
}

TEST_F(PickListTest, BarClicksMoveTheTargetAndThePage) {
    useItems(200);
    // Given a click on the last arrow: one step
    run({press(20, 79), release(20, 79), esc()});
    EXPECT_EQ(currentItem(), 2);
    // Given a click on the last track cell (column 78): the last item, on the last page
    cb.startItem = 1;
    run({press(20, 78), release(20, 78), esc()});
    EXPECT_EQ(currentItem(), 200);
    // The last page starts on a column boundary: 145 = 8 * 18 + 1, which puts item 200 in the
    // second cell of the fourth column.
    EXPECT_EQ(itemInCell(1), 145);
    EXPECT_EQ(shown().at(20, 78).ch, 178);
}

TEST_F(PickListTest, KeysAndButtonsRunTheActionsOnTheCurrentItem) {
    useItems(10);
    cb.startItem = 4;
    std::vector<std::string> calls;
    setup.onDelete = [&](std::int32_t item, PickReaction* reaction) {
        calls.push_back("delete " + std::to_string(item));
        // The mark goes into the set before the list redraws, because the cell function looks it
        // up there.
        marked.insert(item);
        *reaction = PickReaction::redrawMarked;
        return Status::ok();
    };
    setup.onEnter = [&](std::int32_t item, PickReaction* reaction) {
        calls.push_back("enter " + std::to_string(item));
        *reaction = PickReaction::errorSignal;
        return Status::ok();
    };
    // Delete Name covers columns 15 to 29 and Edit Name 35 to 47, so each action runs once by key
    // and once by button.
    run({key(scan::del), key(scan::enter, 13), key(scan::down), press(25, 20), release(25, 20),
         press(25, 40), release(25, 40), esc()});
    EXPECT_EQ(calls, (std::vector<std::string>{"delete 4", "enter 4", "delete 5", "enter 5"}));
    // Both signals come from the reaction of onEnter; onDelete asks for a redraw alone.
    EXPECT_EQ(errorSignals(), 2);
    EXPECT_EQ(shown().at(5, 3).attr, cb.markedAttr);          // item 4
    EXPECT_EQ(shown().at(6, 3).attr, cb.currentAttr | 0x80);  // item 5, marked by the button
}

TEST_F(PickListTest, WithoutAnEnterActionEnterGivesTheErrorSignal) {
    useItems(10);
    // An empty function means no action for Del as well, so each of the two keys gives one signal.
    setup.onDelete = nullptr;
    setup.onEnter = nullptr;
    run({key(scan::enter, 13), key(scan::del), esc()});
    EXPECT_EQ(errorSignals(), 2);
}

TEST_F(PickListTest, AFailingActionEndsTheListWithItsStatus) {
    useItems(10);
    cb.startItem = 6;
    setup.onDelete = [](std::int32_t, PickReaction*) { return Status::ioError("disk full"); };
    // runPickList is called directly so that result can start from a telltale value; finding 7
    // again shows that a failure does not write it.
    int result = 7;
    console.backend.add({key(scan::del)});
    status = runPickList(cb, setup, &result);
    EXPECT_EQ(status.code(), Status::Code::ioError);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(cb.startItem, 6);
    EXPECT_EQ(console.row(2), "");  // the screen under the window is back
}

TEST_F(PickListTest, TheScreenUnderTheWindowIsRestored) {
    useItems(100);
    for (int r = 1; r <= 25; ++r) console.screen().at(r, 1 + r) = Cell{'#', 0x1E};
    const ScreenBuffer before = console.screen();
    run({key(scan::end), esc()});
    // The comparison stops at row 20, where the box ends; the buttons on row 25 are outside the
    // saved area. The marked cell is compared whole, colour included.
    for (int r = 1; r <= 20; ++r) {
        EXPECT_EQ(dumpRow(console.screen(), r), dumpRow(before, r)) << "row " << r;
        EXPECT_EQ(console.screen().at(r, 1 + r), before.at(r, 1 + r)) << "row " << r;
    }
}

TEST_F(PickListTest, NoScreenSaveLeavesTheWindow) {
    useItems(10);
    cb.noScreenSave = 1;
    run({esc()});
    // Reads the live screen and not shown(), because the window must still stand after the return.
    EXPECT_EQ(cellText(console.screen(), 2, 3, 10), "Item 00001");
}

TEST_F(PickListTest, AFailedSaveDrawsNothingAndLeavesTheResult) {
    useItems(10);
    cb.boxTop = 30;  // off the screen: nothing can be saved
    cb.boxBottom = 40;
    int result = 5;
    // No input is queued, so the list has to return without waiting. The status is still ok; the
    // single signal is what tells of the failure.
    EXPECT_TRUE(runPickList(cb, setup, &result).isOk());
    EXPECT_EQ(result, 5);
    EXPECT_EQ(errorSignals(), 1);
    EXPECT_EQ(console.dump(), std::string(25, '\n'));
}

TEST_F(PickListTest, StartItemBeyond32767RoundTrips) {
    useItems(65535);
    run({key(scan::end), esc()});
    // The 16 bits of 65535 read as -1 when signed. The next run must take them as unsigned, so
    // that Up from there gives 65534.
    EXPECT_EQ(static_cast<std::uint16_t>(cb.startItem), 65535);
    run({key(scan::up), esc()});
    EXPECT_EQ(static_cast<std::uint16_t>(cb.startItem), 65534);
}

TEST_F(PickListTest, DrawingAPageFetchesOnlyItsItems) {
    useItems(65535);
    run({key(scan::end), esc()});
    // The first and the last page hold at most 144 items; the limit of 216 leaves room for cells
    // drawn again but not for a walk through the list.
    EXPECT_LT(fetched, 3 * 72);
}

TEST_F(PickListTest, WrapAroundContinuesAtTheOtherEnd) {
    useItems(73);
    cb.wrapAround = 1;
    run({key(scan::up), esc()});
    EXPECT_EQ(currentItem(), 73);
    // This run starts on item 73, written back by the one before, so Down goes round to 1.
    run({key(scan::down), esc()});
    EXPECT_EQ(currentItem(), 1);
    EXPECT_EQ(errorSignals(), 0);
}

// The change review's layout: one column of 50 with a vertical bar on column 80.
TEST_F(PickListTest, SingleColumnLayout) {
    // itemInCell and currentItem reckon with four columns of 19, so this test reads screen
    // positions directly.
    setup.layout = PickLayout::singleColumn;
    useItems(18);
    run({esc()});
    EXPECT_EQ(shown().at(2, 80).ch, 179);  // the frame, no bar
    EXPECT_EQ(cellText(shown(), 19, 3, 10), "Item 00018");

    useItems(19);
    cb.startItem = 18;
    run({key(scan::down), esc()});
    EXPECT_EQ(shown().at(2, 80).ch, 24);
    EXPECT_EQ(shown().at(19, 80).ch, 25);
    EXPECT_EQ(cellText(shown(), 2, 3, 10), "Item 00002");  // moved by one record
    EXPECT_EQ(cellText(shown(), 19, 3, 10), "Item 00019");
    EXPECT_EQ(shown().at(19, 12).attr, cb.currentAttr);
    EXPECT_EQ(shown().at(19, 13).attr, cb.textAttr);  // the text is written as it stands
}

}  // namespace
}  // namespace tolmir
