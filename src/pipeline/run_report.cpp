// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/run_report.h"

#include <string>

namespace tolmir {
namespace {

std::string trimmed(const std::array<std::uint8_t, 16>& name) {
    std::string text(name.begin(), name.end());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

ChangeReport::Fields fieldsOf(const FieldUses& uses, std::int32_t number) {
    const auto at = [&](const std::vector<std::uint32_t>& v) {
        return number >= 0 && std::size_t(number) < v.size() ? std::int64_t{v[number]} : 0;
    };
    return {at(uses.individual), at(uses.marriage)};
}

}  // namespace

void RunReport::noteListedNames(const NameTable& table) {
    listed_.assign(std::size_t(table.nameCount()) + 1, {});
    table.readEach(1, table.nameCount(), [&](std::int32_t, const NameEntry& entry) {
        if (entry.oldNumber >= 1 && entry.oldNumber <= table.nameCount())
            listed_[std::size_t(entry.oldNumber)] = entry.name;
    });
    report_.namesBefore = table.nameCount();
}

Status RunReport::noteChanges(const NameTable& table, ChangeList& changes, std::int32_t changeCount,
                              CaseLetters letters) {
    const std::int32_t n = table.nameCount();
    const auto nameOf = [&](std::int32_t number) {
        NameEntry entry;
        table.get(number, &entry);
        return entry;
    };
    for (std::int32_t r = 1; r <= changeCount; ++r) {
        ChangeRecord change;
        Status s = changes.readChange(r, &change);
        if (!s) return s;
        if (change.subject < 1 || change.subject > n || change.replacement > n) continue;
        const NameEntry subject = nameOf(change.subject);
        if (isRootName(subject)) continue;
        if (change.replacement == 0) {
            report_.deletions.push_back({trimmedName(subject), {}});
            deletionSubjects_.push_back(change.subject);
        } else {
            report_.merges.push_back(
                {trimmedName(subject), trimmedName(nameOf(change.replacement)), {}});
            mergeSubjects_.push_back(change.subject);
        }
    }
    table.readEach(1, n, [&](std::int32_t, const NameEntry& entry) {
        // The root has a count by now, used or not.
        if (entry.usageCount == 0) {
            report_.dropped.push_back(trimmedName(entry));
            return;
        }
        const auto number = std::size_t(entry.oldNumber);
        // A name slated for a change is reported as that change.
        if (entry.usageCount < 0 || number >= listed_.size() || listed_[number] == entry.name)
            return;
        const std::string from = trimmed(listed_[number]), to = trimmedName(entry);
        report_.respellings.push_back({from, to, capitals(from, letters) == capitals(to, letters)});
    });
    return Status::ok();
}

std::vector<std::uint8_t> RunReport::watchedNumbers() const {
    std::vector<std::uint8_t> watched(std::size_t{65536}, 0);
    for (const auto* subjects : {&mergeSubjects_, &deletionSubjects_})
        for (std::int32_t number : *subjects)
            if (number >= 0 && number < 65536) watched[std::size_t(number)] = 1;
    return watched;
}

void RunReport::noteFields(const FieldUses& uses) {
    for (std::size_t i = 0; i < mergeSubjects_.size(); ++i)
        report_.merges[i].moved = fieldsOf(uses, mergeSubjects_[i]);
    for (std::size_t i = 0; i < deletionSubjects_.size(); ++i)
        report_.deletions[i].cleared = fieldsOf(uses, deletionSubjects_[i]);
}

std::vector<std::string> ruleNames(const SpellingRules& rules) {
    std::vector<std::string> names;
    if (rules.capitalizeFirst) names.push_back("first");
    if (rules.capitalizeAfterMc) names.push_back("mc");
    if (rules.capitalizeAfterMac) names.push_back("mac");
    if (rules.accents) names.push_back("accents");
    return names;
}

}  // namespace tolmir
