// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name list editor: a pick list over the ListContext that the run hands its list steps
// (pipeline/name_run.h), its commands in screens/name_list_editor_commands.h. It answers 1
// when the user proceeds (Proceed or Esc) and -1 when the user quits (Quit or Alt+F5); a
// failing file operation on CHANGES.LST or TOLMIR.DCT is the Status.

#include <cstdint>
#include <functional>
#include <string>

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

constexpr int nameCellWidth = 18;

// The editor's cell: the 16-character name and the usage count. Counts of one or two
// characters stand right-aligned in two columns after the full name; a longer count
// follows the name without its trailing blanks, right-aligned in the 18 characters, and
// "**" replaces it when the two do not fit. Counts are shown in full (32 bits), so a
// slated name shows its negative count.
std::string nameCellText(const NameEntry& entry);

// The 16 characters of a name as they are held, as both list screens show it.
std::string fullName(const NameEntry& entry);

}  // namespace tolmir
