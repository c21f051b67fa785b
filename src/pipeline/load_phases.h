// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first half of every run, the same for the interactive run, --apply and --list: from
// the data directory to the alphabetised name table that the name list editor shows. One
// function for all three, so that what --list shows is what the editor would show.

#include "db/data_directory.h"
#include "pipeline/name_table.h"
#include "pipeline/prefix_list.h"
#include "pipeline/run_view.h"
#include "pipeline/spelling_rules.h"
#include "support/control_block.h"
#include "util/status.h"

namespace tolmir {

enum class LoadEnd {
    loaded,       // *table holds every name, counted and alphabetised, the dictionary applied
    tableFailed,  // the name table could not be created; its lines were shown
    sortFailed,   // the sort failed; its lines were shown and a key awaited
    failed,       // `status` says what failed; it has not been shown
};

struct LoadResult {
    LoadEnd end = LoadEnd::failed;
    Status status;
};

// Announces "Gathering information", reads TOLMIR.PFX, then NAME2.DAT with the spelling
// rules into *table (created here, in load order: entry i is name number i), counts the
// uses of every name in INDIV2.DAT and MARR2.DAT, sorts the table by name and applies
// TOLMIR.DCT. Nothing is written. It takes no lock: a run holds its directories locked
// around it, and --list, which writes nothing, reads the files as it finds them. The
// prefix list read is kept in *prefixesRead when it is given.
LoadResult loadAlphabetisedNames(const DataDirectory& data, const SpellingRules& rules,
                                 ControlBlock& cb, RunView& view, HeldNameTable* table,
                                 PrefixList* prefixesRead = nullptr);

}  // namespace tolmir
