// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/name_list_editor.h"

#include "console/key_codes.h"
#include "pipeline/distinct_pairs.h"
#include "pipeline/name_search.h"
#include "pipeline/prefix_list.h"
#include "pipeline/similar_names.h"
#include "screens/name_list_editor_commands.h"
#include "screens/pick_list.h"

namespace tolmir {

namespace {

constexpr int f3 = scan::f1 + 2;
constexpr int f4 = scan::f1 + 3;

}  // namespace

std::string fullName(const NameEntry& entry) {
    return std::string(entry.name.begin(), entry.name.end());
}

std::string nameCellText(const NameEntry& entry) {
    const std::string count = std::to_string(entry.usageCount);
    const std::size_t countWidth = count.size();
    if (countWidth <= 2) return fullName(entry) + std::string(2 - countWidth, ' ') + count;
    const std::string trimmed = trimmedName(entry);
    if (trimmed.size() + countWidth > nameCellWidth) return fullName(entry) + "**";
    return trimmed + std::string(nameCellWidth - countWidth - trimmed.size(), ' ') + count;
}

Status runNameListEditor(ListContext& list, int* answer) {
    return runNameListEditor(list, answer, {});
}

Status runNameListEditor(ListContext& list, int* answer, const ListPreparation& prepare) {
    list.changeCount = 0;
    if (prepare) {
        *answer = -1;
        if (Status s = prepare(list); !s) return s;
    }
    // Particles are left out of the codes as --similar leaves them out; a prefix list that
    // cannot be read was reported when the names were loaded, and F3 goes without it.
    PrefixList prefixes;
    PrefixList::read(list.dictionary, &prefixes).ignoreFailure();
    // So are the pairs the user keeps apart; a TOLMIR.DST that cannot be read keeps none.
    DistinctPairs distinct(list.letters);
    if (!readDistinctPairs(list.dictionary, list.letters, &distinct))
        distinct = DistinctPairs(list.letters);
    const SimilarSpellings similar(list.table, phonetic::CodeKind::daitchMokotoff, prefixes,
                                   distinct);
    PickListSetup setup;
    setup.itemCount = list.table.nameCount();
    setup.layout = PickLayout::nameColumns;
    setup.startSound = 1;
    setup.errorSound = 11;
    setup.buttons = {{"  Proceed  ", 2, PickCommand::proceed},
                     {"  Delete Name  ", 15, PickCommand::remove},
                     {"  Edit Name  ", 35, PickCommand::enter},
                     {"  Quit  ", 70, PickCommand::quit}};
    setup.cell = [&list](std::int32_t item, PickCell* cell) {
        NameEntry entry;
        list.table.get(item, &entry);
        cell->text = nameCellText(entry);
        cell->marked = entry.editMark != 0;
        return Status::ok();
    };
    setup.onDelete = [&list](std::int32_t item, PickReaction* reaction) {
        return deleteCommand(list, item, reaction);
    };
    setup.onEnter = [&list](std::int32_t item, PickReaction* reaction) {
        return editCommand(list, item, reaction);
    };
    setup.onKey = [&list, &similar](int code, std::int32_t item, PickKeyResult* result) {
        if (code == f3) {
            similarCommand(list.table, similar, item);
            result->handled = true;
        } else if (code == f4) {
            result->handled = true;
            result->moveTo = similar.nextInGroup(item);
            if (result->moveTo == 0) result->reaction = PickReaction::errorSignal;
        }
        return Status::ok();
    };
    setup.find = [&list](const std::string& typed) {
        return firstNameBeginningWith(list.table, typed, list.letters);
    };
    // A list that cannot start (its screen could not be saved) leaves the answer alone;
    // the user has then seen nothing, so the run must not go on to rewrite the database.
    *answer = -1;
    return runPickList(list.cb, setup, answer);
}

}  // namespace tolmir
