// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/interactive_run.h"

#include <algorithm>

#include "console/console.h"
#include "console/platform.h"
#include "db/data_directory.h"
#include "input/start_input.h"
#include "interactive/close_run.h"
#include "interactive/run_dialogues.h"
#include "interactive/screen_run_view.h"
#include "interactive/start_recovery.h"
#include "screens/fixed_screens.h"
#include "screens/kept_lines.h"
#include "support/file_tests.h"
#include "util/path_text.h"
#include "util/stop_signals.h"
#include "util/stoppable_file_system.h"

namespace tolmir {
namespace {

int signalStatus() {
    return 128 + stopSignal();
}

// A list step that gives way to a termination signal before and after the screen: the
// run then stops before anything is written.
ListStep guarded(const ListStep& step) {
    return [step](ListContext& list, int* answer) {
        *answer = -1;
        if (stopSignal() != 0) return Status::ok();
        *answer = 1;
        Status status = step ? step(list, answer) : Status::ok();
        if (stopSignal() != 0) *answer = -1;
        return status;
    };
}

// The closing step; a change list that cannot be deleted is reported among the final lines.
// The exit status is the signal's when one ended the run.
int closeWith(FileSystem& fs, const std::string& directory, int exitStatus) {
    Status closed = closeRun(fs, directory);
    if (!closed) {
        keepLocaleLine(closed.message());
        if (exitStatus == 0) exitStatus = 1;
    }
    // A signal that came during the closing step itself is answered all the same.
    if (exitStatus == 0 && stopSignal() != 0) exitStatus = signalStatus();
    return exitStatus;
}

// The signal's exit status when one came, else `status`.
int orSignal(int status) {
    return stopSignal() != 0 ? signalStatus() : status;
}

// Before anything else, a rotation an earlier run left half done in the directory given
// on the command line is finished; false when it cannot be: nothing is touched and the
// user has been told what they must know.
bool recoveredGivenDirectory(FileSystem& fs, const std::string& commandLine) {
    if (commandLine.empty()) return true;
    const std::string given = withFinalSeparator(commandLine);
    return directoryExists(fs, given) == 0 || recoverOnScreen(fs, given);
}

// The user left before the run began: the screen is left clear.
int leftBeforeTheRun(FileSystem& fs, const std::string& directory) {
    setColours(7, 0);
    clearScreen();
    forgetKeptLines();
    return closeWith(fs, directory, orSignal(0));
}

// The directory and rules dialogues until the user proceeds; false when the user left,
// *directory then being the last directory that passed both checks (empty for none).
bool chooseWhereAndHow(FileSystem& fs, std::string commandLine, DialogueWindows windows,
                       std::string* directory, SpellingRules* rules) {
    std::string chosen;
    for (;;) {
        if (!chooseDirectory(fs, commandLine, windows, directory)) {
            *directory = chosen;
            return false;
        }
        chosen = *directory;
        commandLine.clear();
        if (chooseRules(windows, rules) == RulesAnswer::proceed) return true;
    }
}

// What the user is shown once the run has ended, and the closing step.
int closeAfterRun(const NameRunResult& result, ScreenRunView& view, FileSystem& fs,
                  const std::string& directory) {
    switch (result.end) {
        case RunEnd::finished:
            if (result.replacementUnfinished) {
                // The finishing text would say the files were renamed; the report says how far.
                view.reportFailure(result.status);
                return closeWith(fs, directory, 1);
            }
            showFinishText(directory, fileNameOf(result.reportPath));
            if (!result.status) keepLocaleLine(result.status.message());
            // A signal held off during the rotation is answered once it is done.
            return closeWith(fs, directory, !result.status ? 1 : orSignal(0));
        case RunEnd::stopped:
            showStopMessage(result.spellingsAdded);
            return closeWith(fs, directory, orSignal(0));
        case RunEnd::tableFailed:
            return 1;
        case RunEnd::sortFailed:
            // The message stays among the final lines though the screen is cleared.
            setColours(7, 0);
            clearScreen();
            return closeWith(fs, directory, 1);
        case RunEnd::rootAbsent:
            return closeWith(fs, directory, 1);
        case RunEnd::failed:
            view.reportFailure(result.status);
            return closeWith(fs, directory, orSignal(1));
    }
    return 1;
}

}  // namespace

std::string commandLineDirectory(const std::vector<std::string>& args) {
    std::string joined;
    for (const std::string& arg : args) {
        if (!joined.empty()) joined += ' ';
        joined += arg;
    }
    joined.erase(0, std::min(joined.find_first_not_of(' '), joined.size()));
    return pathAsGiven(joined);
}

int runInteractive(const InteractiveSettings& settings, ControlBlock& cb) {
    FileSystem& fs = *settings.fs;
    startInput(cb);
    WindowSpec messageWindow = messageWindowSpec();
    WindowSpec menuWindow = menuWindowSpec();
    const std::string footer = menuFooter();
    SpellingRules rules = settings.rules;

    if (!recoveredGivenDirectory(fs, settings.commandLineDirectory))
        return closeWith(fs, "", orSignal(1));
    if (showWarning(14, 4, cb) == -1) return leftBeforeTheRun(fs, "");
    std::string directory;
    if (!chooseWhereAndHow(fs, settings.commandLineDirectory, {menuWindow, footer, cb}, &directory,
                           &rules))
        return leftBeforeTheRun(fs, directory);
    if (stopSignal() != 0) return closeWith(fs, directory, signalStatus());

    // A termination signal from here on makes every file operation fail, so that the run
    // ends through its clean-up; the rotation holds the signals off.
    StoppableFileSystem stoppable(fs);
    NameRunSettings runSettings{&stoppable, directory, "", rules, platform().clock};
    NameRunHooks hooks{guarded(settings.editor),
                       settings.review ? guarded(settings.review) : ListStep{}};
    ScreenRunView view(messageWindow, cb);
    return closeAfterRun(runNames(runSettings, cb, view, hooks), view, fs, directory);
}

}  // namespace tolmir
