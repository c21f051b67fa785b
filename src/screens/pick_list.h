// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full-screen pick list that the name list editor and the change review are made of:
// a framed window filled column by column with one cell per item, moved through with the
// cursor keys, the pointer or a scroll bar, with a row of buttons on row 25.
//
// A screen describes itself in a PickListSetup and runs it:
//
//   PickListSetup setup;
//   setup.itemCount = names;
//   setup.layout = PickLayout::nameColumns;
//   setup.startSound = 1;
//   setup.errorSound = 11;
//   setup.buttons = {{"  Proceed  ", 2, PickCommand::proceed}, ...};
//   setup.cell = [&](std::int32_t item, PickCell* cell) { ...; return Status::ok(); };
//   setup.onDelete = [&](std::int32_t item, PickReaction* r) { ...; return Status::ok(); };
//   int answer = 0;
//   Status s = runPickList(cb, setup, &answer);
//
// Only the items of the page being drawn are asked for, so a list of any length moves at
// once. The window is the ControlBlock's box (boxTop .. boxRight), drawn in boxStyle and
// frameAttr; the cells use textAttr, currentAttr and markedAttr.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/control_block.h"
#include "util/status.h"

namespace tolmir {

enum class PickLayout {
    // As many columns of 18 as fit in the window's width less 3, the spare width shared out
    // among them (4 columns of 19 in 80 columns); one column of the whole width when none
    // fits. Cell texts are padded with blanks to the column width.
    nameColumns,
    // One column of 50; cell texts are written as they stand.
    singleColumn,
};

// One item's cell as its screen supplies it.
struct PickCell {
    std::string text;     // cut at the column width
    bool marked = false;  // drawn in markedAttr; current and marked, currentAttr blinking
};

// What an action asks of the list once it has run.
enum class PickReaction {
    none,          // nothing for the list to draw
    redrawMarked,  // the item became marked: draw it in the marked colour, then as current
    errorSignal,   // give the list's error signal
};

enum class PickCommand {
    proceed,  // ends the list with 1
    remove,   // the delete action (the Del key's)
    enter,    // the Enter action
    quit,     // ends the list with -1
};

// A button of row 25: its text, drawn in black on grey from `column`, answers the pointer
// over the columns the text covers.
struct PickButton {
    std::string text;
    int column = 0;
    PickCommand command = PickCommand::proceed;
};

// Supplies item `item` (1 to itemCount). A failing Status ends the list with it.
using PickCellSource = std::function<Status(std::int32_t item, PickCell* cell)>;

// Runs an action on item `item`, the current one. The action may write the message area
// (rows 21 to 24) and read keys; a failing Status ends the list with it.
using PickAction = std::function<Status(std::int32_t item, PickReaction* reaction)>;

// What a screen's own key did: whether the key means anything to it, what the list must
// draw, and an item to make current (0: stay).
struct PickKeyResult {
    bool handled = false;
    PickReaction reaction = PickReaction::none;
    std::int32_t moveTo = 0;
};

// Runs on an extended key that the list itself gives no meaning (F3, F4 ...), with the
// current item; a key it leaves unhandled gives the error signal as before.
using PickKeyAction = std::function<Status(int scanCode, std::int32_t item, PickKeyResult* result)>;

// The first item whose name begins with `typed` (typing to find, screens/typed_search.h),
// or 0 when none does.
using PickFind = std::function<std::int32_t(const std::string& typed)>;

struct PickListSetup {
    std::int32_t itemCount = 0;
    PickLayout layout = PickLayout::nameColumns;
    int startSound = 0;  // playSound sequence once the window is drawn; 0 = none
    int errorSound = 1;  // playSound sequence of the error signal (unless toneOff)
    std::vector<PickButton> buttons;
    PickCellSource cell;
    PickAction onDelete;  // Del and the remove button; empty = the error signal
    PickAction onEnter;   // Enter and the enter button; empty = the error signal
    PickKeyAction onKey;  // other extended keys; empty = the error signal
    // Letters, digits, blanks, apostrophes, hyphens and accented letters typed build a
    // search text shown on row 24, and the item found becomes current; Backspace shortens
    // it; a pause of TypedSearch::pauseMicroseconds or any other key or press ends it. A
    // text that finds nothing gives the error signal and changes nothing. Empty = those
    // keys give the error signal.
    PickFind find;
    // Once drawn, the list ignores its input for this long (see input/input_guard.h); 0
    // takes keys typed ahead.
    std::uint64_t inputGuardMicros = 0;
};

// Runs the list on a private copy of `cb` until the user leaves it, starting on startItem.
// *result: 1 = proceed (Esc or the proceed button), -1 = quit (Alt+F5 or the quit button);
// left as it was when the screen under the window cannot be saved (the error signal is
// given and nothing is drawn). On the way out the current item is written into
// cb.startItem as a 16-bit word (items above 32,767 read back as unsigned) and, unless
// noScreenSave is set, the screen under the window is put back. The Status is a failure
// of a cell source or an action, after which the list has ended all the same.
Status runPickList(ControlBlock& cb, const PickListSetup& setup, int* result);

}  // namespace tolmir
