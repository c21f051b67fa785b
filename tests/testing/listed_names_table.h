// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A name table as the editor receives it, made from names and counts in list order: entry
// k holds the k-th name, its count and old number k.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/name_table.h"
#include "support/control_block.h"

namespace tolmir::testing {

using ListedNames = std::vector<std::pair<std::string, std::int32_t>>;

// False when the table cannot be created.
bool makeListedTable(ControlBlock& cb, const ListedNames& names, NameTable* table);

}  // namespace tolmir::testing
