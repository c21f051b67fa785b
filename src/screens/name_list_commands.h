#pragma once
// The name list editor's Delete and Edit as the user meets them: the action of the name
// list, its outcome turned into the messages of rows 21 to 24 and the key prompt, and for
// Edit the fields and the line editor. What the list itself must do afterwards is the
// reaction.

#include <cstdint>

#include "pipeline/name_list_actions.h"
#include "support/status.h"

namespace tolmir {

enum class ListReaction {
    none,          // nothing for the list to draw
    redrawMarked,  // the item became marked: draw it in the marked colour, then as current
    errorSignal,   // give the list's error signal
};

// Delete on the item at `position`. A failing file operation is the Status.
Status deleteCommand(ListContext& context, std::int32_t position, ListReaction* reaction);

// Edit on the item at `position`: shows the old name and its count, reads the new name
// with the line editor after "New Name: " and acts on it.
Status editCommand(ListContext& context, std::int32_t position, ListReaction* reaction);

}  // namespace tolmir
