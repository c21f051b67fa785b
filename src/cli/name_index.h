// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds list positions by name without regard to case, as the table's own linear search
// does, but in logarithmic time: an EDITS file may hold thousands of actions on a table
// of 65,535 names. Kept up to date by the caller when a name is respelled. About 40
// bytes a name.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "pipeline/name_table.h"
#include "util/letter_case.h"

namespace tolmir::cli {

class NameIndex {
  public:
    // Indexes entries 1 to N of the table as it stands; `letters` are those compared
    // without regard to case (the spelling rules' own).
    explicit NameIndex(const NameTable& table, CaseLetters letters = CaseLetters::plain);

    // The first position whose name equals `name` (padded or cut to 16) without regard
    // to case, or 0.
    std::int32_t find(std::string_view name) const;
    // The same for a name already padded to 16 characters.
    std::int32_t find(const std::array<std::uint8_t, 16>& name) const;
    // Re-reads the entry at `position` and files it under its current name.
    void refresh(const NameTable& table, std::int32_t position);

  private:
    using Key = std::array<std::uint8_t, 16>;  // the name made capital
    Key keyOf(const Key& name) const;
    bool foldsAsTheTableSorts(const Key& name) const;

    // A key as two numbers that order as its bytes do, with a position: cheap to sort.
    struct Filed {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::int32_t position = 0;
        // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted <=> compares with 0
        auto operator<=>(const Filed&) const = default;
    };
    static Filed filed(const Key& key, std::int32_t position);

    // Positions as the table stood, sorted by key and position; a respelled position is
    // left in place but no longer counts there, and is filed in `respelled_` instead.
    CaseLetters letters_;
    // By byte: its capital, and whether it folds as the table's sort folds it; every
    // byte of every name is looked up here.
    std::array<std::uint8_t, 256> capital_{};
    std::array<bool, 256> foldsAlike_{};
    std::vector<Filed> filedAtStart_;
    std::vector<Key> keys_;  // by position: the current key
    std::vector<bool> moved_;
    std::map<Key, std::set<std::int32_t>> respelled_;
};

}  // namespace tolmir::cli
