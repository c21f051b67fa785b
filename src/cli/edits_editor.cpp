// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/edits_editor.h"

#include <algorithm>

#include "cli/name_index.h"

namespace tolmir::cli {
namespace {

std::size_t trimmedLength(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text.size();
}

std::string describe(const EditAction& action, TextEncoding encoding) {
    if (action.kind == EditAction::Kind::remove)
        return "delete " + shownInput(action.name, encoding);
    return "edit " + shownInput(action.name, encoding) + " to " +
           shownInput(action.newText, encoding);
}

// The position a "#POS" field names (a "#" and digits only, leading zeros allowed), 0
// when it names none of the list, or -1 when the field is a name.
std::int32_t listPosition(const std::string& field, std::int32_t nameCount) {
    if (field.size() < 2 || field[0] != '#') return -1;
    if (field.find_first_not_of("0123456789", 1) != std::string::npos) return -1;
    const std::size_t first = std::min(field.find_first_not_of('0', 1), field.size());
    const std::string digits = field.substr(first);
    if (digits.empty() || digits.size() > 9) return 0;
    const long value = std::stol(digits);
    return value <= nameCount ? static_cast<std::int32_t>(value) : 0;
}

std::string noPosition(const std::string& field, std::int32_t nameCount, TextEncoding encoding) {
    return "the list has no position " + shownInput(field.substr(1), encoding) +
           " (it holds 1 to " + std::to_string(nameCount) + ")";
}

Status applyOne(ListContext& list, NameIndex& index, const EditAction& action,
                const std::string& shownName, TextEncoding encoding, RunView& view) {
    std::string place = editsPlace(shownName, action.line) + describe(action, encoding) + ": ";
    const std::int32_t count = list.table.nameCount();
    std::int32_t position = listPosition(action.name, count);
    if (position == 0) return Status::refused(place + noPosition(action.name, count, encoding));
    if (position < 0) position = index.find(action.name);
    if (position < 1)
        return Status::refused(place + "no name in the list equals \"" +
                               shownInput(action.name, encoding) + "\"");

    NameAction outcome;
    std::int32_t match = 0;
    const NameFinder findMatch = [&index](const std::array<std::uint8_t, 16>& name) {
        return index.find(name);
    };
    Status s;
    if (action.kind == EditAction::Kind::remove) {
        s = deleteName(list, position, &outcome);
    } else if (const std::int32_t target = listPosition(action.newText, count); target >= 0) {
        if (target == 0)
            return Status::refused(place + noPosition(action.newText, count, encoding));
        match = target;
        s = replaceName(list, position, target, &outcome);
    } else {
        s = editName(list, position, action.newText, findMatch, &outcome, &match);
    }
    if (!s) return s;
    index.refresh(list.table, position);  // a respelling files the name anew
    std::string refusal = outcome == NameAction::textTooLong
                              ? tooLongSentence(trimmedLength(action.newText))
                              : refusalText(outcome);
    if (outcome == NameAction::replacementRefused && match > 0) {
        // The editor's words cover three causes; say which one holds.
        NameEntry replacement;
        list.table.get(match, &replacement);
        refusal += match == position ? " (that is the name itself)"
                                     : " (" + outwardText(trimmedName(replacement), encoding) +
                                           (replacement.usageCount == 0 ? " is used by no record)"
                                                                        : " is slated)");
    }
    if (!refusal.empty()) return Status::refused(place + refusal);
    if (outcome == NameAction::zeroCountReminder)
        view.showMessage({place + actionMessage(outcome).heading + ": " + actionSentence(outcome)});
    return Status::ok();
}

}  // namespace

std::string refusalText(NameAction outcome) {
    switch (outcome) {
        case NameAction::alreadySlated:
        case NameAction::rootRefused:
        case NameAction::replacementRefused:
            return actionSentence(outcome);
        case NameAction::slatedSignal:
            // The screen only sounds its signal here; a line of text must say why.
            return "the name is slated for replacement or deletion and can no longer be edited";
        // applyOne takes an empty text as success, so a new outcome that refuses needs a case
        // above.
        default:
            return "";
    }
}

Status applyEditActions(ListContext& list, const std::vector<EditAction>& actions,
                        const std::string& shownName, TextEncoding encoding, RunView& view) {
    NameIndex index(list.table, list.letters);
    for (const EditAction& action : actions) {
        if (action.kind == EditAction::Kind::distinct) continue;  // no change of the list
        Status s = applyOne(list, index, action, shownName, encoding, view);
        if (!s) return s;
    }
    return Status::ok();
}

}  // namespace tolmir::cli
