#pragma once
// `tolmir [DIRECTORY]`: the interactive run in the real terminal, and its final texts
// printed to the normal screen once the terminal is given back.

#include <string>
#include <vector>

#include "screens/list_screens.h"

namespace tolmir {

// Refuses without a terminal on standard input and output, pointing to --help. Answers
// the exit status. `prepare` runs on the list before the name list editor shows it.
int runInteractiveProgram(const std::vector<std::string>& args,
                          const ListPreparation& prepare = {});

}  // namespace tolmir
