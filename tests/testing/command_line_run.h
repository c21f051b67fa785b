// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line front end run in this process, with what it writes to standard output
// and standard error caught in one text.

#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir::testing {

struct CommandLineOutcome {
    int rc = -1;
    std::string said;  // standard output and standard error, in the order written
};

CommandLineOutcome runCommandLineIn(FileSystem& fs, const std::vector<std::string>& args);

}  // namespace tolmir::testing
