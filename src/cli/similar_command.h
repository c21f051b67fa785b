// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --similar: the names of the list --list shows, in groups of similar spellings, and with
// --suggest an EDITS file that proposes merging each name into the most alike more used one.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "pipeline/distinct_pairs.h"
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
// The same lines written to `out` a piece at a time; false at the first failure, with
// errno saying why.
bool writeSimilarLines(std::FILE* out, const std::vector<SimilarGroup>& groups,
                       TextEncoding encoding);

// The text of the EDITS file for the groups of `table`. A line names a list position by
// its name in `encoding` when the editor's search by name (with `letters` compared
// without regard to case) finds it there, by "#POS" otherwise, and a merge into a name
// spelled alike by "#POS" always: its text would read as a change of capitals. No merge of
// a pair `distinct` keeps apart is proposed; under each merge a commented distinct line
// offers to keep the pair apart instead.
std::string suggestionText(const NameTable& table, const std::vector<SimilarGroup>& groups,
                           phonetic::CodeKind kind, TextEncoding encoding, CaseLetters letters,
                           const DistinctPairs& distinct = DistinctPairs());

}  // namespace tolmir::cli
