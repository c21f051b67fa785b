#pragma once
// What `tolmir [DIRECTORY]` does when no argument selects the command-line front end.

#include <string>
#include <vector>

namespace tolmir::cli {

// Refuses without a terminal on standard input and output, pointing to --help. Answers
// the exit status.
int startInteractiveRun(const std::vector<std::string>& args);

}  // namespace tolmir::cli
