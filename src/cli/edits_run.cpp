#include "cli/edits_run.h"

#include <vector>

#include "cli/edits_editor.h"
#include "cli/edits_file.h"
#include "cli/file_restore.h"
#include "interactive/interactive_program.h"
#include "pipeline/run_view.h"
#include "util/standard_text.h"

namespace tolmir::cli {

int runEditsRun(FileSystem& fs, const CliOptions& options, std::FILE* err) {
    std::vector<EditAction> actions;
    // Only a plain file: a FIFO would hold the run before the terminal is even taken.
    const FileKind kind = fs.kindOf(options.editsPath);
    Status s = kind == FileKind::directory
                   ? Status::invalid(options.editsPath + " is a directory, not an EDITS file")
               : kind == FileKind::other
                   ? Status::invalid(options.editsPath + " is not a plain file")
                   : readEditsFile(fs, options.editsPath, options.encoding, &actions);
    if (!s) {
        writeLine(err, "tolmir: " + s.message());
        return 1;
    }
    const ListPreparation prepare = [&fs, &actions, &options](ListContext& list) {
        FileRestore restore(fs);
        Status remembered = restore.remember(list.dictionary.pathOf("TOLMIR.DCT"));
        if (!remembered) return remembered;
        // The zero-count reminder is no refusal, and the editor shows the mark it leaves.
        QuietRunView quiet;
        // The screen shows code page 437: its messages name names as they are.
        Status applied =
            applyEditActions(list, actions, options.editsPath, TextEncoding::cp437, quiet);
        if (!applied) {
            Status restored = restore.restore();
            if (!restored)
                return Status::ioError(applied.message() + "; " + restored.message() +
                                       " (while putting TOLMIR.DCT back as it was)");
        }
        return applied;
    };
    std::vector<std::string> directory;
    if (!options.directory.empty()) directory.push_back(options.directory);
    return runInteractiveProgram(directory, options.rules, prepare);
}

}  // namespace tolmir::cli
