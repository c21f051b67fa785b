// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/list_steps.h"

#include "console/console.h"
#include "screens/change_review.h"
#include "screens/fixed_screens.h"

namespace tolmir {

ListStep nameListEditorStep(ListPreparation prepare) {
    return [prepare = std::move(prepare)](ListContext& list, int* answer) {
        drawTitleScreen();
        return runNameListEditor(list, answer, prepare);
    };
}

ListStep changeReviewStep() {
    return [](ListContext& list, int* answer) {
        setColours(7, 1);
        clearScreen();
        return runChangeReview(list, answer);
    };
}

}  // namespace tolmir
