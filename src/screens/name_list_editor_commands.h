// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name list editor's Delete and Edit as the user meets them: the action of the name
// list, its outcome turned into the messages of rows 21 to 24 and the key prompt, and for
// Edit the fields and the line editor. What the pick list must do afterwards is the
// reaction.

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/name_list_actions.h"
#include "pipeline/similar_names.h"
#include "screens/pick_list.h"
#include "util/status.h"

namespace tolmir {

// Delete on the item at `position`. A failing file operation is the Status.
Status deleteCommand(ListContext& context, std::int32_t position, PickReaction* reaction);

// Edit on the item at `position`: shows the old name and its count, reads the new name
// with the line editor after "New Name: " and acts on it.
Status editCommand(ListContext& context, std::int32_t position, PickReaction* reaction);

// F3 on the item at `position`: its similar spellings in rows 21 to 23, then the key prompt.
void similarCommand(const NameTable& table, const SimilarSpellings& similar, std::int32_t position);

// The lines F3 shows, each at most `width` characters, at most three: "Similar (D-M
// 463000): " and the names that share a code with it with their counts, the most like
// it first (slated names last), as many as fit ("..." when some do not); "No similar spellings."
// when there are none.
std::vector<std::string> similarText(const NameTable& table, const SimilarSpellings& similar,
                                     std::int32_t position, std::size_t width);

}  // namespace tolmir
