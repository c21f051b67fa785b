// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run did, gathered for the change report (support/change_report.h) from the name
// table and the change list at the points of the run where each is known.

#include <cstdint>
#include <vector>

#include "db/change_list.h"
#include "pipeline/name_table.h"
#include "pipeline/record_rewrite.h"
#include "pipeline/spelling_rules.h"
#include "support/change_report.h"
#include "util/status.h"

namespace tolmir {

class RunReport {
  public:
    // Before the list steps: the spelling every name is listed with, by its old number.
    void noteListedNames(const NameTable& table);

    // After the list steps, once the table is in old-number order with its new numbers
    // and before the changes are applied (which closes the list): the merges and
    // deletions of records 1 to changeCount (old numbers; withdrawn ones and the root's
    // are no change), the names respelled, and the unused names that go.
    Status noteChanges(const NameTable& table, ChangeList& changes, std::int32_t changeCount,
                       CaseLetters letters);

    // The old numbers whose fields the rewrite is to count (FieldUses::watched): the
    // subjects of the merges and deletions.
    std::vector<std::uint8_t> watchedNumbers() const;
    // After the rewrite: the fields each merge moved and each deletion cleared.
    void noteFields(const FieldUses& uses);

    ChangeReport& report() { return report_; }

  private:
    std::vector<std::array<std::uint8_t, 16>> listed_;  // index = old number
    std::vector<std::int32_t> mergeSubjects_, deletionSubjects_;
    ChangeReport report_;
};

// The names of the rules in force, as --rules spells them.
std::vector<std::string> ruleNames(const SpellingRules& rules);

}  // namespace tolmir
