#pragma once
// Finds list positions by name without regard to case, as the table's own linear search
// does, but in constant time: an EDITS file may hold thousands of actions on a table of
// 65,535 names. Kept up to date by the caller when a name is respelled.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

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
    static std::string keyOf(const std::array<std::uint8_t, 16>& name);
    std::unordered_map<std::string, std::set<std::int32_t>> positions_;
    std::unordered_map<std::int32_t, std::string> keys_;  // the key each position is filed under
};

}  // namespace tolmir::cli
