// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interactive run from the warning screen to the closing step: the back-up warning,
// the directory and rules dialogues, every phase on screen, then the finishing text, the
// stop message or the report of what went wrong.
//
// The two list screens plug in as the run's list steps (see pipeline/name_run.h):
//   InteractiveSettings settings;
//   settings.editor = [](ListContext& list, int* answer) { ...; *answer = 1; return Status::ok();
//   }; settings.review = ...;  // called only when the editor recorded changes
// Each step starts on a screen of its own (the run draws nothing under it) and answers 1
// to go on or -1 to quit, which shows the stop message. Without an editor the run goes on
// as if the user had proceeded with no changes.

#include <string>
#include <vector>

#include "pipeline/name_run.h"
#include "support/control_block.h"
#include "util/file_system.h"

namespace tolmir {

struct InteractiveSettings {
    FileSystem* fs = nullptr;
    // The directory given on the command line, as the user wrote it; empty for none.
    std::string commandLineDirectory;
    // The rules the rules dialogue starts with (--rules); all off without it.
    SpellingRules rules;
    ListStep editor;
    ListStep review;
};

// Runs the whole sequence on the platform's console and answers the program's exit
// status: 0 when it finished or the user left or stopped it, 1 when it ended on an error
// (its lines are kept, see screens/kept_lines.h), 128 + the signal when a termination
// signal ended it. The closing step has been taken whatever the end.
int runInteractive(const InteractiveSettings& settings, ControlBlock& cb);

// The command line's arguments as the data directory: joined by single blanks, leading
// blanks removed, every "\" made "/".
std::string commandLineDirectory(const std::vector<std::string>& args);

}  // namespace tolmir
