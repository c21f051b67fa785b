// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --apply EDITS (--output OUTDIR | --in-place): the editor's actions from a file, then
// the renumbering, the rewrite and the rebuilt name file.

#include "cli/cli_options.h"
#include "pipeline/run_view.h"
#include "util/file_system.h"

namespace tolmir::cli {

// Answers the exit status; a run that answers 1 (or 128 + N, stopped by signal N before
// the rotation) leaves nothing written.
int runApply(FileSystem& fs, const CliOptions& options, RunView& view);

}  // namespace tolmir::cli
