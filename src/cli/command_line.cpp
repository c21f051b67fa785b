// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "cli/apply_command.h"
#include "cli/check_command.h"
#include "cli/cli_options.h"
#include "cli/edits_run.h"
#include "cli/list_command.h"
#include "cli/restore_command.h"
#include "cli/similar_command.h"
#include "cli/standard_output.h"
#include "cli/stderr_run_view.h"
#include "rotation/command_start.h"
#include "util/file_system.h"
#include "util/standard_text.h"
#include "util/worker_thread.h"

namespace tolmir::cli {

namespace {

// Before --list, --check and --similar read the database (rotation/command_start.h).
// False when the directory is not one whole set of regular files; a path that is no
// directory is left to the command, which says so.
bool recoveredAtStart(FileSystem& fs, const std::string& directory, std::FILE* err) {
    std::vector<std::string> done;
    const Status s = recoverAtStart(fs, directory, &done);
    for (const std::string& line : done) writeLine(err, "tolmir: " + line);
    if (!s) writeLine(err, "tolmir: " + s.message());
    return s.isOk();
}

// 0 when `text` reached `out`, else 1 with the system's reason in *outputError.
int wroteAll(std::FILE* out, std::string_view text, int* outputError) {
    errno = 0;
    if (writeText(out, text)) return 0;
    *outputError = errno != 0 ? errno : EIO;
    return 1;
}

int runCommand(const CliOptions& options, FileSystem& fs, std::FILE* out, std::FILE* err,
               StderrRunView& view, int* outputError) {
    switch (options.command) {
        case Command::help:
            return wroteAll(out, helpText(), outputError);
        case Command::version:
            return wroteAll(out, versionText(), outputError);
        case Command::check:
            if (!recoveredAtStart(fs, options.directory, err)) return 1;
            return runCheck(fs, options.directory, out, err, outputError);
        case Command::restore:
            return runRestore(fs, options, out, err);
        case Command::list:
            if (!recoveredAtStart(fs, options.directory, err)) return 1;
            return runList(fs, options, view, out, outputError);
        case Command::apply:
            return runApply(fs, options, view);
        case Command::similar:
            if (!recoveredAtStart(fs, options.directory, err)) return 1;
            return runSimilar(fs, options, view, out, outputError);
        case Command::edits:
            return runEditsRun(fs, options, err);
    }
    return 2;
}

// Every command ends by making sure that what it wrote to `out` got there.
int run(const std::vector<std::string>& args, FileSystem& fs, std::FILE* out, std::FILE* err,
        bool closeOutput) {
    CliOptions options;
    Status s = parseCliOptions(args, &options);
    if (!s) {
        writeText(err, usageError(s.message()));
        if (closeOutput) std::fclose(out);
        return 2;
    }
    StderrRunView view(err, isTerminal(err));
    int outputError = 0;
    int status = 1;
    // Out of memory where no failure path catches it: the files a command writes are
    // taken away as the stack unwinds, so that the run ends with nothing written.
    try {
        status = runCommand(options, fs, out, err, view, &outputError);
    } catch (...) {
        view.reportFailure(caughtFailure());
    }
    if (outputError == 0) {
        outputError = unwrittenOutput(out, closeOutput);
    } else if (closeOutput) {
        std::fclose(out);  // the failure is known already
    }
    return outputError == 0 ? status : outputFailure(outputError, view);
}

}  // namespace

// Closes stdout, so nothing in the process can print there afterwards.
int runCommandLine(const std::vector<std::string>& args) {
    return run(args, systemFileSystem(), stdout, stderr, true);
}

int runCommandLine(const std::vector<std::string>& args, FileSystem& fs, std::FILE* out,
                   std::FILE* err) {
    return run(args, fs, out, err, false);
}

}  // namespace tolmir::cli
