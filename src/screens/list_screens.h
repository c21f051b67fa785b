// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two list screens of the run: the name list editor and the change list review, each
// a pick list over the ListContext that the run hands its list steps (pipeline/name_run.h).
//
//   hooks.editor = nameListEditorStep();  // title screen, then the editor
//   hooks.review = changeReviewStep();    // colours 7 on 1, a cleared screen, the review
//
// Each answers 1 when the user proceeds (Proceed or Esc) and -1 when the user quits (Quit
// or Alt+F5); a failing file operation on CHANGES.LST or TOLMIR.DCT is the Status.

#include <functional>

#include "pipeline/name_run.h"

namespace tolmir {

// Actions taken on the list before the user sees it (the EDITS lines of `tolmir --edits`),
// after the change count is set to 0 and as if typed; a failing Status ends the editor
// with it before anything is shown.
using ListPreparation = std::function<Status(ListContext& list)>;

// The name list editor on the list positions 1 to N of the alphabetised table. It starts
// the change count at 0 and raises it for every change it records. F3 shows the similar
// spellings of the current name, F4 moves to the next of them (see pipeline/similar_names.h).
Status runNameListEditor(ListContext& list, int* answer);
// The same, with `prepare` run on the list first.
Status runNameListEditor(ListContext& list, int* answer, const ListPreparation& prepare);

// The review of change records 1 to the change count; the count stays as it is.
Status runChangeReview(ListContext& list, int* answer);

// The list steps as the interactive run calls them, each on a screen of its own.
ListStep nameListEditorStep(ListPreparation prepare = {});
ListStep changeReviewStep();

}  // namespace tolmir
