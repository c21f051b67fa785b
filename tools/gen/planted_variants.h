// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Groups of invented surnames spelled in several ways that sound alike, put in place of
// generated names so that a test knows which names a search for similar spellings must
// find together. No other generated name is spelled like them.

#include <string>
#include <vector>

#include "surnames.h"
#include "util/file_system.h"

namespace tolmir::gen {

// The planted groups, at most the number of names allows.
std::vector<std::vector<std::string>> plantedGroups(long nameCount);

// Puts every planted name in place of a generated name, spread over the numbers from 2 up.
void plantVariants(const std::vector<std::vector<std::string>>& groups,
                   std::vector<GeneratedName>* names);

// One line per group, its names separated by tabs, lines ending in LF.
Status writePlantedGroups(FileSystem& fs, const std::string& path,
                          const std::vector<std::vector<std::string>>& groups);

}  // namespace tolmir::gen
