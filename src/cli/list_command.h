// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --list: the alphabetised names after the spelling rules and the dictionary.

#include <cstdio>

#include "cli/cli_options.h"
#include "pipeline/name_table.h"
#include "pipeline/prefix_list.h"
#include "pipeline/run_view.h"
#include "support/control_block.h"
#include "util/file_system.h"

namespace tolmir::cli {

// Writes "position<TAB>count<TAB>name" lines to `out` only when the whole run succeeds;
// nothing is written to disk. Answers the exit status; when writing to `out` failed, 1
// with the system's error number in *outputError, for the caller to report.
int runList(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out,
            int* outputError);

// The phases of a run up to the name list editor (loadAlphabetisedNames) on the options'
// directory: the list --list shows. Answers false when the run ended; what ended it has
// been shown. The prefix list read is kept in *prefixesRead when it is given.
bool alphabetisedNames(FileSystem& fs, const CliOptions& options, ControlBlock& cb, RunView& view,
                       HeldNameTable* table, PrefixList* prefixesRead);

}  // namespace tolmir::cli
