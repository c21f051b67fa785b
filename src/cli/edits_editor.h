// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name list editor of the command line: applies the EDITS actions in order through
// the editor's own Delete and Edit, with no screen and no review.

#include <string>
#include <vector>

#include "cli/edits_file.h"
#include "pipeline/name_list_actions.h"
#include "pipeline/run_view.h"

namespace tolmir::cli {

// Each action works on the item its NAME gives: "#POS" (a "#" and digits only) is the item at
// that list position; any other NAME the first list position whose name equals it (padded or cut
// to 16) without regard to case, in the table as the earlier actions left it. A NAME
// that matches nothing, and every refusal the editor would show or signal, ends with a
// `refused` Status naming the file and line; the zero-count reminder is shown through
// `view` and the actions go on. Messages show names in `encoding`. An edit whose NEW TEXT
// is "#POS" replaces the item by the item at that position, with the refusals of the
// editor's replacement, even when the two are spelled alike. Positions are those of the
// list as the editor received it: no action reorders it.
Status applyEditActions(ListContext& list, const std::vector<EditAction>& actions,
                        const std::string& shownName, TextEncoding encoding, RunView& view);

// The editor's words for an outcome that refuses the action; empty for the others.
std::string refusalText(NameAction outcome);

}  // namespace tolmir::cli
