// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/edits_run.h"

#include <vector>

#include "cli/edits_editor.h"
#include "cli/edits_file.h"
#include "interactive/interactive_program.h"
#include "pipeline/run_view.h"
#include "util/standard_text.h"

namespace tolmir::cli {

int runEditsRun(FileSystem& fs, const CliOptions& options, std::FILE* err) {
    std::vector<EditAction> actions;
    // Only a plain file: a FIFO would hold the run before the terminal is even taken.
    const FileKind kind = fs.kindOf(options.editsPath);
    Status s = options.editsPath == "-"
                   ? Status::invalid(
                         "--edits reads EDITS from a file: standard input belongs to "
                         "the terminal the run is shown on (--apply takes -)")
               : kind == FileKind::directory
                   ? Status::invalid(options.editsPath + " is a directory, not an EDITS file")
               : kind == FileKind::other
                   ? Status::invalid(options.editsPath + " is not a plain file")
                   : readEditsFile(fs, options.editsPath, options.encoding, &actions);
    if (!s) {
        writeLine(err, "tolmir: " + s.message());
        return 1;
    }
    const ListPreparation prepare = [&actions, &options](ListContext& list) {
        // The file's case-only respellings go to TOLMIR.DCT only once the run goes on
        // past the review: a run the user stops leaves it as it was.
        if (list.spellings != nullptr) list.spellings->holding = true;
        // The zero-count reminder is no refusal, and the editor shows the mark it leaves.
        QuietRunView quiet;
        // The screen shows code page 437: its messages name names as they are.
        Status applied = applyEditActions(list, actions, editsName(options.editsPath),
                                          TextEncoding::cp437, quiet);
        if (list.spellings != nullptr) list.spellings->holding = false;
        return applied;
    };
    std::vector<std::string> directory;
    if (!options.directory.empty()) directory.push_back(options.directory);
    return runInteractiveProgram(directory, options.rules, prepare);
}

}  // namespace tolmir::cli
