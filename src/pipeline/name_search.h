// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding a name by the beginning of its spelling, as typing in the list screens finds it:
// without regard to case and, with the accents rule, to accents (ü is found by u).

#include <cstdint>
#include <string>
#include <string_view>

#include "pipeline/name_table.h"
#include "util/letter_case.h"

namespace tolmir {

// The text as the search compares it: letters made capital, and with `withAccents` each
// accented letter its base letters (æ gives AE, ß SS); every other byte as it is.
std::string searchForm(std::string_view text, CaseLetters letters);

// Whether `name` (code page 437) begins with `typed`.
bool beginsWithTyped(std::string_view name, std::string_view typed, CaseLetters letters);

// The first list position, 1 to N, whose name begins with `typed`; 0 when none does.
std::int32_t firstNameBeginningWith(const NameTable& table, std::string_view typed,
                                    CaseLetters letters);

}  // namespace tolmir
