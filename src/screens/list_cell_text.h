// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the cells of the two list screens read.

#include <cstdint>
#include <string>

#include "pipeline/name_table.h"

namespace tolmir {

constexpr int nameCellWidth = 18;
constexpr int changeCellWidth = 45;

// The name list editor's cell: the 16-character name and the usage count. Counts of one or
// two characters stand right-aligned in two columns after the full name; a longer count
// follows the name without its trailing blanks, right-aligned in the 18 characters, and
// "**" replaces it when the two do not fit. Counts are shown in full (32 bits), so a
// slated name shows its negative count.
std::string nameCellText(const NameEntry& entry);

// The change review's cell for a record (subject, replacement) of list positions, with
// the entries it names; `replacement` is only read when the record names one.
std::string changeCellText(std::int32_t subject, const NameEntry& subjectEntry,
                           std::int32_t replacement, const NameEntry& replacementEntry);

// The 16 characters of a name as they are held.
std::string fullName(const NameEntry& entry);

}  // namespace tolmir
