#pragma once
// The non-interactive front end: `tolmir --list | --apply | --check | --help | --version`.

#include <string>
#include <vector>

namespace tolmir::cli {

// Runs the command the arguments (after the program name) give and answers the exit
// status: 0 done, 1 refused or bad input, 2 wrong usage.
int runCommandLine(const std::vector<std::string>& args);

}  // namespace tolmir::cli
