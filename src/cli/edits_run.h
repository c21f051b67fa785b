// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `tolmir --edits EDITS [DIRECTORY]`: the interactive run with the EDITS lines applied in
// the name list editor before the user sees it, as if typed there.

#include <cstdio>

#include "cli/cli_options.h"
#include "util/file_system.h"

namespace tolmir::cli {

// Reads EDITS first: a file that cannot be read or parsed ends with exit status 1 before
// the terminal is taken. A line the editor refuses ends the run before the editor shows
// anything, with "EDITS line N: reason" and nothing written: the file's case-only
// respellings reach TOLMIR.DCT only when the run goes on past the review. Answers the
// exit status.
int runEditsRun(FileSystem& fs, const CliOptions& options, std::FILE* err);

}  // namespace tolmir::cli
