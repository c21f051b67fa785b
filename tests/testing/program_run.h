#pragma once
// Runs a program of this project as a user would, through the shell, and keeps its exit
// status and both output streams.

#include <string>
#include <vector>

namespace tolmir::testing {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not end normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// `arguments` are passed one each, quoted for the shell. The streams are caught in files
// of `scratch` (a directory ending in "/").
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& scratch);

}  // namespace tolmir::testing
