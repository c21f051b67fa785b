// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The non-interactive front end: `tolmir --list | --apply | --check | --restore | --help |
// --version`.

#include <cstdio>
#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir::cli {

// Runs the command the arguments (after the program name) give and answers the exit
// status: 0 done, 1 refused or bad input, 2 wrong usage, 141 when standard output is a
// pipe that was closed. Standard output is flushed and closed at the end; a failure there
// fails the command.
int runCommandLine(const std::vector<std::string>& args);

// The same on a given file layer (tests inject faults there), writing to `out` and `err`;
// `out` is flushed, not closed.
int runCommandLine(const std::vector<std::string>& args, FileSystem& fs, std::FILE* out,
                   std::FILE* err);

}  // namespace tolmir::cli
