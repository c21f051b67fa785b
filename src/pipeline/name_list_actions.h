// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name list editor's Delete and Edit and the change review's withdrawal, as plain
// operations on the name table and the change list. The screens (and the EDITS file of
// the command line) call them and turn the outcome into their messages; no action here
// draws anything. Positions are list positions (1 to N, the table in alphabetical order).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/change_list.h"
#include "db/data_directory.h"
#include "pipeline/name_table.h"
#include "support/control_block.h"
#include "util/letter_case.h"
#include "util/status.h"

namespace tolmir {

// The case-only respellings of a run bound for TOLMIR.DCT. While `holding` (the lines of
// an EDITS file, applied before the user has seen the list) they wait in `held` for the
// run to go on past the review; otherwise each is appended at once, as the editor's
// always were. `added` counts the lines appended.
struct DictionarySpellings {
    bool holding = false;
    std::vector<std::string> held;
    std::int32_t added = 0;
    std::string path;  // where the lines went, once one has (appendToDictionary)
};

// What the editor and the review work on. `changeCount` is the number of records of
// this run in `changes`; the editor raises it, the review only reads it. The dictionary
// directory is where case-only respellings are appended to TOLMIR.DCT. `letters` are
// those Edit compares without regard to case (the spelling rules' own).
struct ListContext {
    NameTable& table;
    ControlBlock& cb;
    ChangeList& changes;
    std::int32_t& changeCount;
    const DataDirectory& dictionary;
    CaseLetters letters = CaseLetters::plain;
    DictionarySpellings* spellings = nullptr;  // none: appended at once, uncounted
};

enum class NameAction {
    // Delete
    deletionRecorded,   // record (position, 0) written; the name is slated (count negated)
    zeroCountReminder,  // count 0: marked, no record ("Reminder ... without any action")
    alreadySlated,      // "Sorry ... already slated for replacement or editing."
    // Delete and Edit
    rootRefused,  // "Sorry / NAME is a special case in the PAF database. / ..."
    // Edit
    slatedSignal,         // Edit on a slated name: the error signal only
    nothingChanged,       // the new text is empty
    textTooLong,          // the new text has more than 16 characters: nothing changed
    caseChanged,          // only the capitals differ: new spelling stored, appended to TOLMIR.DCT
    respelled,            // no entry holds the new text: respelled in place, editMark 1
    replacementRecorded,  // record (position, match) written; the name is slated
    replacementRefused,   // the matching name has count 0 or less, or is slated
};

// What the name list editor says about an outcome: a heading and two lines, as the
// screen shows them one under the other. The heading is null for an outcome that says
// nothing (the screen may still sound its signal).
struct ActionMessage {
    const char* heading = nullptr;  // "Sorry" or "Reminder"
    const char* lines[2] = {};
};
ActionMessage actionMessage(NameAction outcome);
// Why a new text of `length` characters is refused (textTooLong), for a front end that
// takes the text from elsewhere than the screen's line editor.
std::string tooLongSentence(std::size_t length);
// The two lines as one sentence, for a front end that writes lines of any length; empty
// when the outcome says nothing.
std::string actionSentence(NameAction outcome);

// Delete on the item at `position`. In this order: the root name is refused whatever
// its count; a count of 0 marks the name (editMark -1) without a record; a slated name
// (negative count or editMark -1) is refused; otherwise the deletion is recorded.
Status deleteName(ListContext& context, std::int32_t position, NameAction* outcome);

// The checks Edit makes before it asks for the new text: rootRefused, slatedSignal, or
// nothingChanged when the name may be edited.
NameAction checkEditable(const NameTable& table, std::int32_t position);

// Edit on the item at `position` with `text` as the user typed it (trailing blanks do
// not count; more than 16 characters, which the screen's line editor never gives, are
// refused as textTooLong rather than cut). Makes the checks of checkEditable first. When another
// entry matches the text without regard to case, the first match in the table is the replacement;
// the `matchPosition` (when given) is set to it. The table's own linear search finds the match
// (with accented letters, a search that folds them as well).
Status editName(ListContext& context, std::int32_t position, std::string_view text,
                NameAction* outcome, std::int32_t* matchPosition = nullptr);

// Finds the first position in the table whose name equals a blank-padded name without
// regard to case, or answers a value below 1: what the table's linear search answers.
using NameFinder = std::function<std::int32_t(const std::array<std::uint8_t, 16>& name)>;

// Edit as above, with the match found by `findMatch`: a caller that edits many names
// keeps an index rather than searching the whole table for each.
Status editName(ListContext& context, std::int32_t position, std::string_view text,
                const NameFinder& findMatch, NameAction* outcome,
                std::int32_t* matchPosition = nullptr);

// Edit that names its replacement by list position rather than by text: the checks of
// checkEditable, then the replacement by the item at `replacement` with the refusals of
// Edit (the item itself, a count of 0 or less, a slated name), whatever the two names'
// spellings. Positions outside 1 to N are refused as bad data.
Status replaceName(ListContext& context, std::int32_t position, std::int32_t replacement,
                   NameAction* outcome);

enum class Withdrawal {
    withdrawn,         // the subject counts as used again; the record is now (0, 0)
    alreadyWithdrawn,  // the record was (0, 0): nothing changes (the error signal)
};

// Withdraws change record `record` (1 to changeCount).
Status withdrawChange(ListContext& context, std::int32_t record, Withdrawal* outcome);

}  // namespace tolmir
