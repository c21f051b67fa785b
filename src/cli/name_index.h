#pragma once
// Finds list positions by name without regard to case, as the table's own linear search
// does, but in logarithmic time: an EDITS file may hold thousands of actions on a table
// of 65,535 names. Kept up to date by the caller when a name is respelled. About 36
// bytes a name.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "pipeline/name_table.h"

namespace tolmir::cli {

class NameIndex {
  public:
    // Indexes entries 1 to N of the table as it stands.
    explicit NameIndex(const NameTable& table);

    // The first position whose name equals `name` (padded or cut to 16) without regard
    // to case, or 0.
    std::int32_t find(std::string_view name) const;
    // Re-reads the entry at `position` and files it under its current name.
    void refresh(const NameTable& table, std::int32_t position);

  private:
    using Key = std::array<std::uint8_t, 16>;  // the name made capital
    static Key keyOf(const Key& name);

    // Positions as the table stood, sorted by key and position; a respelled position is
    // left in place but no longer counts there, and is filed in `respelled_` instead.
    std::vector<std::pair<Key, std::int32_t>> filedAtStart_;
    std::vector<Key> keys_;  // by position: the current key
    std::vector<bool> moved_;
    std::map<Key, std::set<std::int32_t>> respelled_;
};

}  // namespace tolmir::cli
