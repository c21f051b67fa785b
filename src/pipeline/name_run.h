// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run itself: every phase from loading NAME2.DAT to the file rotation, in its fixed
// order, through a RunView. The front ends supply the settings and the two list steps
// (the name list editor and the change review); the interactive run supplies its
// screens, the command line an editor that applies the EDITS file and no review.
//
// How a front end drives a run:
//   NameRunSettings settings{fs, "/data/", "", rules};
//   NameRunHooks hooks;
//   hooks.editor = [&](ListContext& list, int* answer) {
//       // show the list; on Del: deleteName(list, position, &outcome); on Edit:
//       // checkEditable, read the text, editName(list, position, text, &outcome)
//       *answer = 1;  // proceed, or -1 to quit
//       return Status::ok();
//   };
//   hooks.review = ...;  // withdrawChange(list, record, &outcome); only when changes exist
//   NameRunResult result = runNames(settings, cb, view, hooks);
// then, by result.end: finished shows the finishing text, stopped the stop message,
// failed reports result.status; every end goes on to the closing step.

#include <cstdint>
#include <functional>
#include <string>

#include "pipeline/name_list_actions.h"
#include "pipeline/record_rewrite.h"
#include "pipeline/run_view.h"
#include "pipeline/spelling_rules.h"
#include "support/change_report.h"
#include "support/control_block.h"
#include "util/clock.h"
#include "util/file_system.h"
#include "util/status.h"

namespace tolmir {

struct NameRunSettings {
    FileSystem* fs = nullptr;
    // Where NAME2.DAT, INDIV2.DAT, MARR2.DAT, TOLMIR.PFX and TOLMIR.DCT are read; ends in "/".
    std::string dataDirectory;
    // Where the change list, the .NEW files, the rotation and the dictionary's new lines
    // go; empty means the data directory (a run in place). Ends in "/".
    std::string targetDirectory;
    SpellingRules rules;
    // What the change report is dated by; none is the system's clock.
    Clock* clock = nullptr;
};

// A list step answers 1 (proceed) or -1 (quit) in *answer. A failing file operation is
// its Status, which ends the run. The editor starts with changeCount 0 and raises it for
// every record it writes; the review sees the final count and leaves it as it is.
using ListStep = std::function<Status(ListContext& list, int* answer)>;

struct NameRunHooks {
    ListStep editor;  // required
    ListStep review;  // called only when the change count is not 0; none = apply all
};

enum class RunEnd {
    finished,     // the new files replaced the old ones
    stopped,      // the editor or the review answered -1; no database file changed
    tableFailed,  // the name table could not be created; its lines were shown
    sortFailed,   // a sort failed; its lines were shown and a key awaited
    rootAbsent,   // no root name and no room to add it; the notice was shown
    failed,       // `status` says what failed (a locked directory, a file operation, bad
                  // data); the run has not shown it: the front end reports it
};

struct NameRunResult {
    RunEnd end = RunEnd::failed;
    // Set for `failed`; for `finished`, what went wrong after the rotation was committed
    // (a rename that the next start must finish, a change list that stayed).
    Status status;
    // finished, but the renames stopped after the commit point (`status` says where):
    // the new set is the database once the next start has finished them.
    bool replacementUnfinished = false;
    std::int32_t changeCount = 0;
    std::int32_t namesWritten = 0;  // names in the new NAME2.DAT when finished
    // Lines this run appended to TOLMIR.DCT, on every end (a stopped run's too).
    std::int32_t spellingsAdded = 0;
    // Name fields above the name count that the rewrite set to 0, once it has run.
    ZeroedFields zeroedFields;
    // finished: what the section appended to the change report tells, and that report's
    // path (in the target directory).
    ChangeReport report;
    std::string reportPath;
};

// What the run sets before each list step: the box to rows 1 to 20 and columns 1 to 80,
// startItem to 1 and toneOff to 0.
void setListBox(ControlBlock& cb);

// Runs every phase, calling setListBox before each list step. The change report's section
// is written with the new files and replaces the report in the rotation (TOLMIR.RPT). The data
// directory (and the target directory when it differs) is locked for the whole run, so a second run
// on it is refused. Nothing in the data directory changes before the rotation except CHANGES.LST,
// TOLMIRRP.NEW and lines appended to TOLMIR.DCT; on every end other than `finished` no .NEW file is
// left behind, and on every end the change list is closed and deleted.
NameRunResult runNames(const NameRunSettings& settings, ControlBlock& cb, RunView& view,
                       const NameRunHooks& hooks);

}  // namespace tolmir
