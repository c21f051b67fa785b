// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An EDITS file for the command line's --apply: lines "delete<TAB>NAME" and
// "edit<TAB>NAME<TAB>NEW TEXT" that the name list editor accepts one after the other.

#include <cstdint>
#include <string>
#include <vector>

#include "surnames.h"
#include "util/file_system.h"

namespace tolmir::gen {

// Plays the editor's rules on the generated names and their usage counts so that no line
// is refused: it never touches the root name, never marks a name twice, replaces only by
// names that are used and not marked, and names each entry by its current text. Only
// names whose 16 characters no other name shares (without regard to case) are touched,
// so that every line finds the entry it means. Fails when fewer than `count` actions are
// possible.
Status writeEdits(FileSystem& fs, const std::string& path, long count,
                  const std::vector<GeneratedName>& names, const std::vector<std::uint32_t>& usage,
                  std::uint64_t seed);

}  // namespace tolmir::gen
