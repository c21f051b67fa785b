// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/apply_command.h"

#include <memory>
#include <vector>

#include "cli/edits_editor.h"
#include "cli/edits_file.h"
#include "cli/file_restore.h"
#include "cli/nameless_file.h"
#include "db/data_directory.h"
#include "db/system_files.h"
#include "pipeline/distinct_pairs.h"
#include "pipeline/name_run.h"
#include "rotation/command_start.h"
#include "support/control_block.h"
#include "util/clock.h"
#include "util/letter_case.h"
#include "util/path_text.h"
#include "util/stop_signals.h"
#include "util/stoppable_file_system.h"
#include "util/synced_file.h"

namespace tolmir::cli {
namespace {

Status mustBeDirectory(FileSystem& fs, const std::string& path) {
    int error = 0;
    if (fs.kindOf(path, &error) == FileKind::directory) return Status::ok();
    if (error != 0) return fileFailure("examine", path, error);
    return Status::notFound(path + " is not an existing directory");
}

// OUTDIR may not be DIRECTORY under another name. Two locks on one directory exclude each
// other even within one process, so a refusal that goes away once DIRECTORY's lock is
// given up means the two are the same directory.
Status mustDiffer(FileSystem& fs, const std::string& directory, const std::string& output) {
    std::unique_ptr<DirectoryLock> dataLock, outputLock;
    Status s = fs.lockDirectory(directory, &dataLock);
    if (!s) return s;
    s = fs.lockDirectory(output, &outputLock);
    if (s || s.code() != Status::Code::refused) return s;
    dataLock.reset();
    if (fs.lockDirectory(output, &outputLock))
        return Status::invalid("--output " + output + " is the data directory " + directory +
                               " itself; give another directory, or --in-place");
    return s;
}

// --report FILE gets a copy of the section: it may not be a file of the database or of
// tolmir's, wherever it is, and its directory must be there before the run begins.
Status checkReportPath(FileSystem& fs, const std::string& path) {
    if (path.empty()) return Status::ok();
    const std::string name = capitals(fileNameOf(path));
    if (isSystemFileName(name))
        return Status::invalid("--report " + path + " would write over " + name +
                               ", a file of the database or of tolmir's own; give another name");
    Status s = mustBeDirectory(fs, directoryOfPath(path));
    if (!s) return Status::notFound("--report " + path + ": " + s.message());
    if (fs.kindOf(path) == FileKind::directory)
        return Status::invalid("--report " + path + " is a directory");
    return Status::ok();
}

Status checkDirectories(FileSystem& fs, const CliOptions& options) {
    Status s = mustBeDirectory(fs, options.directory);
    if (s && !options.inPlace) s = mustBeDirectory(fs, options.outputDir);
    if (s && !options.inPlace) s = mustDiffer(fs, options.directory, options.outputDir);
    if (s) s = checkReportPath(fs, options.reportPath);
    return s;
}

// The data directory and the output directory, first of all; a path that is no directory
// is left to the checks that follow.
Status recoverDirectories(FileSystem& fs, const CliOptions& options, RunView& view) {
    std::vector<std::string> done;
    Status s = recoverAtStart(fs, options.directory, &done);
    if (s && !options.inPlace) s = recoverAtStart(fs, options.outputDir, &done);
    if (!done.empty()) view.showMessage(done);
    return s;
}

}  // namespace

int runApply(FileSystem& baseFs, const CliOptions& options, RunView& view) {
    // From here on a signal ends the run through its clean-up (see StopSignals).
    StopSignals stop;
    StoppableFileSystem fs(baseFs);
    std::vector<EditAction> actions;
    Status s = recoverDirectories(baseFs, options, view);
    if (s) s = readEditsFile(fs, options.editsPath, options.encoding, &actions);
    if (s) s = checkDirectories(fs, options);
    if (s) s = refuseNamelessFile(fs, DataDirectory(fs, options.directory).pathOf(nameFileName));
    const std::string& target = options.inPlace ? options.directory : options.outputDir;
    DataDirectory targetDirectory(fs, target);
    // Putting files back must work after a signal too.
    FileRestore restore(baseFs);
    if (s) s = restore.remember(targetDirectory.pathOf(dictionaryName));
    if (s) s = restore.remember(targetDirectory.pathOf(changeListName));
    if (s) s = restore.remember(targetDirectory.pathOf(distinctListName));
    if (!s) {
        view.reportFailure(s);
        if (stopSignal() != 0)
            view.reportFailure(Status::refused("stopped by " + signalName(stopSignal()) +
                                               "; the database files are as they were"));
        return failedExitStatus();
    }

    NameRunSettings settings;
    settings.fs = &fs;
    settings.dataDirectory = options.directory;
    settings.targetDirectory = options.inPlace ? "" : options.outputDir;
    settings.rules = options.rules;
    settings.clock = &monotonicClock();
    NameRunHooks hooks;
    hooks.editor = [&](ListContext& list, int* answer) {
        *answer = 1;
        // The case-only respellings go to TOLMIR.DCT together once the edits are resolved,
        // in one write instead of one each.
        if (list.spellings != nullptr) list.spellings->holding = true;
        Status applied =
            applyEditActions(list, actions, editsName(options.editsPath), options.encoding, view);
        if (list.spellings != nullptr) list.spellings->holding = false;
        // Pairs kept apart go with the new database, and back out with it on a failure.
        for (const EditAction& action : actions)
            if (applied && action.kind == EditAction::Kind::distinct)
                applied = appendDistinctPair(targetDirectory, action.name, action.newText);
        return applied;
    };
    ControlBlock cb;
    NameRunResult result;
    result = runNames(settings, cb, view, hooks);
    if (result.end != RunEnd::finished) {
        if (result.end == RunEnd::failed) view.reportFailure(result.status);
        if (result.end == RunEnd::stopped)
            view.reportFailure(Status::refused("the run stopped before any change"));
        Status restored = restore.restore();
        if (!restored)
            view.reportFailure(
                std::move(restored).annotated(" (while putting the directory back as it was)"));
        if (stopSignal() != 0)
            view.reportFailure(Status::refused("stopped by " + signalName(stopSignal()) +
                                               "; the database files are as they were"));
        return failedExitStatus();
    }
    if (result.replacementUnfinished) {
        view.reportFailure(result.status);
        return 1;
    }
    // Fields that named no name are 0 in the new files: the user is told how many, per file.
    const std::pair<const char*, std::int64_t> zeroed[] = {
        {individualFileName, result.zeroedFields.individual},
        {marriageFileName, result.zeroedFields.marriage}};
    for (const auto& [file, count] : zeroed)
        if (count > 0)
            view.showMessage({std::string(file) + ": " + std::to_string(count) +
                              (count == 1 ? " name field" : " name fields") +
                              " above the name count set to 0"});
    std::string where =
        options.inPlace ? options.directory + ", the old files kept as .OLD" : options.outputDir;
    view.showMessage({"TOLMIR has finished: " + reportCounts(result.report) + " to " + where +
                      "; the changes are told in " + result.reportPath + "."});
    if (!options.reportPath.empty()) {
        // A copy that cannot be written whole leaves the one there before as it was.
        Status copied =
            writeWholeFileSynced(baseFs, options.reportPath, reportSection(result.report));
        if (!copied) {
            view.reportFailure(std::move(copied).annotated(
                " (the copy of the change report for --report; the database files were "
                "replaced, and " +
                result.reportPath + " tells the changes)"));
            return 1;
        }
    }
    // Committed, so the new files are the database, but something after the commit
    // failed (the message says what the next start will do about it).
    if (!result.status) {
        view.reportFailure(result.status);
        return 1;
    }
    if (const int signal = stopSignal()) {
        view.reportFailure(Status::refused(
            signalName(signal) +
            " arrived once the new files were committed, so the run finished replacing the "
            "old ones first"));
        return 128 + signal;
    }
    return 0;
}

}  // namespace tolmir::cli
