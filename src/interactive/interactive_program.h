// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `tolmir [--rules R] [DIRECTORY]`: the interactive run in the real terminal, and its final texts
// printed to the normal screen once the terminal is given back.

#include <string>
#include <vector>

#include "pipeline/spelling_rules.h"
#include "screens/name_list_editor.h"

namespace tolmir {

// `directoryWords` are the arguments that give the directory (see commandLineDirectory),
// `rules` those the rules dialogue starts with. Refuses without a terminal on standard
// input and output, pointing to --help. Answers the exit status. `prepare` runs on the
// list before the name list editor shows it.
int runInteractiveProgram(const std::vector<std::string>& directoryWords,
                          const SpellingRules& rules, const ListPreparation& prepare = {});

}  // namespace tolmir
