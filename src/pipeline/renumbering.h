// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning the editor's marks and the change list into the new numbering of the names:
// the root name is always 1, every other used name follows from 2 in old-number order
// with no gaps, a deleted name gets 0 and a replaced name the number of its replacement,
// so that the rewrite maps every old name number to its new one by a single lookup.

#include <cstdint>

#include "db/change_list.h"
#include "pipeline/name_table.h"
#include "pipeline/run_view.h"
#include "support/control_block.h"
#include "util/status.h"

namespace tolmir {

// Rewrites records 1 to changeCount in place from list positions into old numbers, while
// the table is still alphabetical. Withdrawn records (subject 0) stay (0, 0); a
// replacement of 0 stays 0. A position outside 1 to N is refused as bad data.
Status resolveChangePositions(NameTable& table, ChangeList& changes, std::int32_t changeCount);

// Announces "Re-ordering the names" and sorts entries 1 to N back into old-number order.
// On failure the answer is the store's negative code: the caller shows sortFailureLines
// without clearing the screen and ends the run. 0 when sorted.
std::int16_t restoreLoadOrder(ControlBlock& cb, NameTable& table, RunView& view);

// Announces "Establishing the new order of names" and gives entries 1 to N their
// newNumber from their counts alone: the first root name in old-number order gets 1
// (and usageCount 1 when unused), every other entry with a positive usageCount gets the
// next number from 2, every other entry 0. The table must be in old-number order.
void assignNewNumbers(NameTable& table, RunView& view);

// Gives the subject of every record 1 to changeCount (old numbers) the newNumber of its
// replacement, following replacements that are themselves replaced or deleted to the
// end of the chain (a chain ending in a deletion gives 0), at most changeCount steps.
// A record whose subject is the root name is ignored: the root keeps 1. Then closes the
// change list, also after a failure.
Status applyChanges(NameTable& table, ChangeList& changes, std::int32_t changeCount);

}  // namespace tolmir
