// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two list screens as the interactive run calls them, each on a screen of its own:
//
//   hooks.editor = nameListEditorStep();  // title screen, then the editor
//   hooks.review = changeReviewStep();    // colours 7 on 1, a cleared screen, the review

#include "pipeline/name_run.h"
#include "screens/name_list_editor.h"

namespace tolmir {

ListStep nameListEditorStep(ListPreparation prepare = {});
ListStep changeReviewStep();

}  // namespace tolmir
