#pragma once
// --list: the alphabetised names after the spelling rules and the dictionary.

#include <cstdio>

#include "cli/cli_options.h"
#include "pipeline/run_view.h"
#include "util/file_system.h"

namespace tolmir::cli {

// Writes "position<TAB>count<TAB>name" lines to `out` only when the whole run succeeds;
// nothing is written to disk. Answers the exit status; when writing to `out` failed, 1
// with the system's error number in *outputError, for the caller to report.
int runList(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out,
            int* outputError);

}  // namespace tolmir::cli
