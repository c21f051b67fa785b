// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/change_review.h"

#include <string>

#include "input/input_guard.h"
#include "pipeline/name_search.h"
#include "screens/name_list_editor.h"

namespace tolmir {
namespace {

Status entryAt(const NameTable& table, std::int32_t record, std::int32_t position,
               NameEntry* entry) {
    if (position < 0 || position > table.nameCount()) {
        return Status::badData("change record " + std::to_string(record) + " names list position " +
                               std::to_string(position) + ", which is not in the list");
    }
    table.get(position, entry);
    return Status::ok();
}

}  // namespace

std::string changeCellText(std::int32_t subject, const NameEntry& subjectEntry,
                           std::int32_t replacement, const NameEntry& replacementEntry) {
    if (subject == 0) return "*****        This change deleted        *****";
    if (replacement == 0) return fullName(subjectEntry) + " to be deleted               ";
    return fullName(subjectEntry) + " replaced by " + fullName(replacementEntry);
}

Status withdrawCommand(ListContext& context, std::int32_t record, PickReaction* reaction) {
    *reaction = PickReaction::none;
    Withdrawal outcome = Withdrawal::alreadyWithdrawn;
    Status s = withdrawChange(context, record, &outcome);
    if (!s) return s;
    *reaction =
        outcome == Withdrawal::withdrawn ? PickReaction::redrawMarked : PickReaction::errorSignal;
    return Status::ok();
}

Status runChangeReview(ListContext& list, int* answer) {
    PickListSetup setup;
    setup.itemCount = list.changeCount;
    setup.layout = PickLayout::singleColumn;
    setup.startSound = 0;
    setup.errorSound = 1;
    setup.buttons = {{"  Proceed  ", 2, PickCommand::proceed},
                     {"  Delete Change  ", 15, PickCommand::remove},
                     {"  Quit  ", 70, PickCommand::quit}};
    setup.cell = [&list](std::int32_t item, PickCell* cell) {
        ChangeRecord change;
        Status s = list.changes.readChange(item, &change);
        const auto [subject, replacement] = change;
        if (!s) return s;
        NameEntry subjectEntry;
        NameEntry replacementEntry;
        if (subject != 0) {
            s = entryAt(list.table, item, subject, &subjectEntry);
            if (s && replacement != 0)
                s = entryAt(list.table, item, replacement, &replacementEntry);
            if (!s) return s;
        }
        cell->text = changeCellText(subject, subjectEntry, replacement, replacementEntry);
        cell->marked = subject == 0;
        return Status::ok();
    };
    setup.onDelete = [&list](std::int32_t item, PickReaction* reaction) {
        return withdrawCommand(list, item, reaction);
    };
    // The first change whose name (the one replaced or deleted) begins with the text; a
    // record that cannot be read finds nothing.
    setup.find = [&list](const std::string& typed) {
        for (std::int32_t record = 1; record <= list.changeCount; ++record) {
            ChangeRecord change;
            NameEntry subject;
            if (!list.changes.readChange(record, &change) || change.subject == 0 ||
                !entryAt(list.table, record, change.subject, &subject))
                continue;
            if (beginsWithTyped(trimmedName(subject), typed, list.letters)) return record;
        }
        return std::int32_t{0};
    };
    // The review stands between a keystroke and the rewrite: it must be seen before it
    // can be answered, so a second Esc or the second press of a double click meant for
    // the editor does not pass it.
    setup.inputGuardMicros = readingGuardMicros;
    // Enter has no action here: the list gives the error signal for it.
    *answer = -1;  // as in the editor: a list that cannot start does not let the run go on
    return runPickList(list.cb, setup, answer);
}

}  // namespace tolmir
