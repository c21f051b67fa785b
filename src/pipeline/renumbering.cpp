// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/renumbering.h"

#include <string>
#include <unordered_map>

namespace tolmir {
namespace {

bool validIndex(const NameTable& table, std::int32_t index) {
    return index >= 0 && index <= table.nameCount();
}

Status badRecord(std::int32_t r, std::int32_t subject, std::int32_t replacement) {
    return Status::badData("change record " + std::to_string(r) + " (" + std::to_string(subject) +
                           ", " + std::to_string(replacement) +
                           ") names no entry of the name table");
}

// The editor never lets the root name be changed; should a record name it all the same,
// the root keeps number 1, which the tree needs.
bool keepsRootNumber(const NameEntry& entry) {
    return entry.newNumber == 1 && isRootName(entry);
}

}  // namespace

Status resolveChangePositions(NameTable& table, ChangeList& changes, std::int32_t changeCount) {
    NameEntry entry;
    for (std::int32_t r = 1; r <= changeCount; ++r) {
        ChangeRecord change;
        Status s = changes.readChange(r, &change);
        const auto [subject, replacement] = change;
        if (!s) return s;
        if (subject == 0) continue;
        if (!validIndex(table, subject) || !validIndex(table, replacement))
            return badRecord(r, subject, replacement);
        table.get(replacement, &entry);
        const std::int32_t oldReplacement = entry.oldNumber;
        table.get(subject, &entry);
        s = changes.writeChange(r, {entry.oldNumber, oldReplacement});
        if (!s) return s;
    }
    return Status::ok();
}

std::int16_t restoreLoadOrder(ControlBlock& cb, NameTable& table, RunView& view) {
    view.announcePhase("Re-ordering the names");
    const std::int16_t code = table.sortByOldNumber(cb, 1, table.nameCount());
    return code < 0 ? code : 0;
}

void assignNewNumbers(NameTable& table, RunView& view) {
    view.announcePhase("Establishing the new order of names");
    // The root name is always 1, used or not, so that the tree is entered at name number 1
    // and the used names follow without a gap. Should a database hold the root name twice,
    // only the first is the root; the other is numbered like any name.
    std::int32_t next = 2;
    bool rootNumbered = false;
    table.updateEach(1, table.nameCount(), [&](std::int32_t, NameEntry& entry) {
        if (!rootNumbered && isRootName(entry)) {
            rootNumbered = true;
            entry.newNumber = 1;
            if (entry.usageCount <= 0) entry.usageCount = 1;
        } else if (entry.usageCount > 0) {
            entry.newNumber = next++;
        } else {
            entry.newNumber = 0;
        }
        return true;
    });
}

Status applyChanges(NameTable& table, ChangeList& changes, std::int32_t changeCount) {
    // Every subject with its replacement, so that a replacement that is itself replaced or
    // deleted is followed to the end of its chain: otherwise the records that used the
    // first name would silently lose it.
    std::unordered_map<std::int32_t, std::int32_t> replacementOf;
    NameEntry entry;
    Status s;
    for (std::int32_t r = 1; r <= changeCount && s; ++r) {
        ChangeRecord change;
        s = changes.readChange(r, &change);
        const auto [subject, replacement] = change;
        if (!s) break;
        if (subject == 0) continue;
        if (!validIndex(table, subject) || !validIndex(table, replacement)) {
            s = badRecord(r, subject, replacement);
            break;
        }
        table.get(subject, &entry);
        if (keepsRootNumber(entry)) continue;
        replacementOf[subject] = replacement;
    }
    if (!s) {
        changes.close().ignoreFailure();  // only read; the failure before is the one reported
        return s;
    }

    for (std::int32_t r = 1; r <= changeCount; ++r) {
        ChangeRecord change;
        s = changes.readChange(r, &change);
        const auto [subject, replacement] = change;
        if (!s) break;
        if (subject == 0) continue;
        table.get(subject, &entry);
        if (keepsRootNumber(entry)) continue;

        std::int32_t end = replacement;
        for (std::int32_t step = 0; step < changeCount && end != 0; ++step) {
            auto next = replacementOf.find(end);
            if (next == replacementOf.end()) break;
            end = next->second;
        }
        NameEntry target;
        table.get(end, &target);
        entry.newNumber = target.newNumber;
        table.put(subject, entry);
    }
    Status closed = changes.close();
    return s ? closed : s;
}

}  // namespace tolmir
