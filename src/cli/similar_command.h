#pragma once
// --similar: the names of the list --list shows, in groups of similar spellings, and with
// --suggest an EDITS file that proposes merging each group into its most used name.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "pipeline/run_view.h"
#include "pipeline/similar_names.h"
#include "util/file_system.h"

namespace tolmir::cli {

// Writes "group<TAB>code<TAB>count<TAB>name" lines to `out` only when the whole run
// succeeds; with --suggest writes the EDITS file too. Answers the exit status; when
// writing to `out` failed, 1 with the system's error number in *outputError, for the
// caller to report.
int runSimilar(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out,
               int* outputError);

// The lines of the --similar output for the groups, names in `encoding`.
std::string similarLines(const std::vector<SimilarGroup>& groups, TextEncoding encoding);

// The text of the EDITS file for the groups; `reference` gives how a line names a list
// position: its name in the file's encoding when that finds it, "#POS" otherwise. Names
// in the comments are in `encoding`.
std::string suggestionText(const std::vector<SimilarGroup>& groups, phonetic::CodeKind kind,
                           TextEncoding encoding,
                           const std::function<std::string(const SimilarName&)>& reference);

}  // namespace tolmir::cli
