// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change list review: a pick list of the change records over the ListContext that the
// run hands its list steps (pipeline/name_run.h). It answers 1 when the user proceeds
// (Proceed or Esc) and -1 when the user quits (Quit or Alt+F5); a failing file operation on
// CHANGES.LST is the Status.

#include <cstdint>
#include <string>

#include "pipeline/name_list_actions.h"
#include "screens/pick_list.h"
#include "util/status.h"

namespace tolmir {

// The review of change records 1 to the change count; the count stays as it is.
Status runChangeReview(ListContext& list, int* answer);

// Delete Change: withdraws change record `record`: redrawMarked when it was withdrawn now,
// errorSignal when it already was.
Status withdrawCommand(ListContext& context, std::int32_t record, PickReaction* reaction);

constexpr int changeCellWidth = 45;

// The review's cell for a record (subject, replacement) of list positions, with the
// entries it names; `replacement` is only read when the record names one.
std::string changeCellText(std::int32_t subject, const NameEntry& subjectEntry,
                           std::int32_t replacement, const NameEntry& replacementEntry);

}  // namespace tolmir
