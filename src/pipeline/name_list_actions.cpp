// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_list_actions.h"

#include <cstdlib>
#include <string>

#include "db/layout.h"
#include "pipeline/dictionary.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

// Either sign is enough: a name with count 0 cannot go negative, so for it the mark alone tells.
bool isSlated(const NameEntry& entry) {
    return entry.usageCount < 0 || entry.editMark == -1;
}

// Compares the whole field, padding included, so both names must be blank padded to the same
// width.
bool sameIgnoringCase(const NameText& a, const NameText& b, CaseLetters letters) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (capitalOf(static_cast<char>(a[i]), letters) !=
            capitalOf(static_cast<char>(b[i]), letters))
            return false;
    }
    return true;
}

// `action` is the phrase before the words "list position": "replace by" with position 12 in a
// table of 10 gives "cannot replace by list position 12: the list holds 10 names".
Status outOfRange(const char* action, std::int32_t position, const NameTable& table) {
    return Status::invalid(std::string("cannot ") + action + " list position " +
                           std::to_string(position) + ": the list holds " +
                           std::to_string(table.nameCount()) + " names");
}

bool inList(const NameTable& table, std::int32_t position) {
    return position >= 1 && position <= table.nameCount();
}

// Records the change as the next record and slates the subject: its count becomes
// negative and its mark -1, so that it can be neither changed again nor chosen as a
// replacement.
Status recordChange(ListContext& context, std::int32_t position, std::int32_t replacement) {
    // The write comes before the count and the table change, so a failure leaves both as they
    // were. With changeCount at 4 this writes record 5, and the count becomes 5 only on success.
    Status s = context.changes.writeChange(context.changeCount + 1, {position, replacement});
    if (!s) return s;
    ++context.changeCount;
    NameEntry entry;
    context.table.get(position, &entry);
    // The size of the count survives under the minus sign, 7 becoming -7, which lets
    // withdrawChange restore it.
    entry.usageCount = -std::abs(entry.usageCount);
    entry.editMark = -1;
    context.table.put(position, entry);
    return Status::ok();
}

}  // namespace

ActionMessage actionMessage(NameAction outcome) {
    switch (outcome) {
        case NameAction::rootRefused:
            return {"Sorry",
                    {"NAME is a special case in the PAF database.",
                     "Therefore, you can not change it in anyway."}};
        case NameAction::zeroCountReminder:
            return {"Reminder",
                    {"Any name with a zero (0) count will be deleted",
                     "from NAME2.DAT without any action on your part."}};
        case NameAction::alreadySlated:
            return {"Sorry",
                    {"This name is already slated for replacement or editing.",
                     "Therefore, you can not delete it."}};
        case NameAction::replacementRefused:
            return {"Sorry",
                    {"The replacement name is marked for replacement or",
                     "deletion.  You can't do this because it causes errors."}};
        default:
            return {};
    }
}

std::string tooLongSentence(std::size_t length) {
    return "the new text has " + std::to_string(length) + " characters, and a name holds at most " +
           std::to_string(layout::nameLength);
}

std::string actionSentence(NameAction outcome) {
    const ActionMessage message = actionMessage(outcome);
    // An outcome without a message has null lines as well, and a std::string must not be built
    // from null.
    if (message.heading == nullptr) return "";
    return std::string(message.lines[0]) + " " + message.lines[1];
}

Status deleteName(ListContext& context, std::int32_t position, NameAction* outcome) {
    if (!inList(context.table, position)) return outOfRange("delete", position, context.table);
    NameEntry entry;
    context.table.get(position, &entry);
    // The root name holds the tree together: deleting it, used or not, is refused like
    // every other change to it.
    if (isRootName(entry)) {
        *outcome = NameAction::rootRefused;
        return Status::ok();
    }
    // Tested before isSlated, so a second Delete on an unused name gives the reminder again, not
    // the refusal for slated names.
    if (entry.usageCount == 0) {
        // No record: a name with no uses is dropped by the rebuilding anyway.
        entry.editMark = -1;
        context.table.put(position, entry);
        *outcome = NameAction::zeroCountReminder;
        return Status::ok();
    }
    if (isSlated(entry)) {
        *outcome = NameAction::alreadySlated;
        return Status::ok();
    }
    // Replacement 0 stands for deletion; list positions start at 1, so it cannot be mistaken for a
    // name.
    Status s = recordChange(context, position, 0);
    if (s) *outcome = NameAction::deletionRecorded;
    return s;
}

// The position is not checked here, so callers test it with inList first. A mark of 1, left by an
// earlier respelling, does not prevent another edit.
NameAction checkEditable(const NameTable& table, std::int32_t position) {
    NameEntry entry;
    table.get(position, &entry);
    if (isRootName(entry)) return NameAction::rootRefused;
    if (entry.editMark == -1) return NameAction::slatedSignal;
    return NameAction::nothingChanged;
}

namespace {

// The replacement of the item by the item at `match`, refused when that is the item
// itself, unused or slated.
Status recordReplacement(ListContext& context, std::int32_t position, std::int32_t match,
                         NameAction* outcome) {
    NameEntry replacement;
    context.table.get(match, &replacement);
    // editName handles a text equal to the name's own before it searches, so the test against
    // `position` matters mainly for replaceName, where the caller picks both positions.
    if (match == position || replacement.usageCount <= 0 || replacement.editMark == -1) {
        *outcome = NameAction::replacementRefused;
        return Status::ok();
    }
    Status s = recordChange(context, position, match);
    if (s) *outcome = NameAction::replacementRecorded;
    return s;
}

}  // namespace

Status editName(ListContext& context, std::int32_t position, std::string_view text,
                NameAction* outcome, std::int32_t* matchPosition) {
    const NameFinder linearSearch = [&context](const NameText& name) -> std::int32_t {
        if (context.letters == CaseLetters::plain) {
            NameEntry key;
            key.name = name;
            return context.table.findName(context.cb, key, 0, context.table.nameCount());
        }
        // The store's search folds a to z alone.
        NameEntry entry;
        // Covers the same bounds as the findName call above. An answer of 0 reads as no match,
        // because editName accepts matches from 1 up.
        for (std::int32_t i = 0; i <= context.table.nameCount(); ++i) {
            context.table.get(i, &entry);
            if (sameIgnoringCase(entry.name, name, context.letters)) return i;
        }
        return 0;
    };
    return editName(context, position, text, linearSearch, outcome, matchPosition);
}

Status editName(ListContext& context, std::int32_t position, std::string_view text,
                const NameFinder& findMatch, NameAction* outcome, std::int32_t* matchPosition) {
    if (!inList(context.table, position)) return outOfRange("edit", position, context.table);
    const NameAction check = checkEditable(context.table, position);
    if (check != NameAction::nothingChanged) {
        *outcome = check;
        return Status::ok();
    }
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() > layout::nameLength) {
        *outcome = NameAction::textTooLong;
        return Status::ok();
    }
    if (text.empty()) {
        *outcome = NameAction::nothingChanged;
        return Status::ok();
    }

    NameEntry entry;
    context.table.get(position, &entry);
    const NameText newName = paddedName(text);
    if (sameIgnoringCase(newName, entry.name, context.letters)) {
        entry.name = newName;
        context.table.put(position, entry);
        *outcome = NameAction::caseChanged;
        // The next run spells the name the same way.
        DictionarySpellings* spellings = context.spellings;
        if (spellings != nullptr && spellings->holding) {
            spellings->held.emplace_back(text);
            return Status::ok();
        }
        Status s = appendToDictionary(context.dictionary, text,
                                      spellings != nullptr ? &spellings->path : nullptr);
        if (s && spellings != nullptr) ++spellings->added;
        return s;
    }

    const std::int32_t match = findMatch(newName);
    if (match < 1) {
        entry.name = newName;
        entry.editMark = 1;
        context.table.put(position, entry);
        *outcome = NameAction::respelled;
        return Status::ok();
    }

    if (matchPosition != nullptr) *matchPosition = match;
    return recordReplacement(context, position, match, outcome);
}

Status replaceName(ListContext& context, std::int32_t position, std::int32_t replacement,
                   NameAction* outcome) {
    if (!inList(context.table, position)) return outOfRange("edit", position, context.table);
    if (!inList(context.table, replacement))
        return outOfRange("replace by", replacement, context.table);
    const NameAction check = checkEditable(context.table, position);
    if (check != NameAction::nothingChanged) {
        *outcome = check;
        return Status::ok();
    }
    // No spelling is compared on this path; the shared checks on the replacement still apply.
    return recordReplacement(context, position, replacement, outcome);
}

Status withdrawChange(ListContext& context, std::int32_t record, Withdrawal* outcome) {
    if (record < 1 || record > context.changeCount)
        return Status::invalid("cannot withdraw change " + std::to_string(record) +
                               ": the list holds " + std::to_string(context.changeCount) +
                               " changes");
    ChangeRecord change;
    Status s = context.changes.readChange(record, &change);
    const auto [subject, replacement] = change;
    if (!s) return s;
    // Subject 0 marks a withdrawn record. Withdrawn records stay in place and changeCount is not
    // lowered, so the other records keep their numbers.
    if (subject == 0) {
        *outcome = Withdrawal::alreadyWithdrawn;
        return Status::ok();
    }
    // The subject was read from the change list, so it is checked before it is used as a table
    // position.
    if (!inList(context.table, subject))
        return Status::badData("change record " + std::to_string(record) + " names list position " +
                               std::to_string(subject) + ", which is not in the list");
    // The record goes first: should the write fail, the name stays slated as its record says.
    s = context.changes.writeChange(record, {0, 0});
    if (!s) return s;
    NameEntry entry;
    context.table.get(subject, &entry);
    // Turns -7 back into 7; a count of 0 stays 0.
    entry.usageCount = std::abs(entry.usageCount);
    context.table.put(subject, entry);
    *outcome = Withdrawal::withdrawn;
    return Status::ok();
}

}  // namespace tolmir
