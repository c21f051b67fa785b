// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --check DIRECTORY: verifies the database and prints what was found.

#include <cstdio>
#include <string>

#include "util/file_system.h"

namespace tolmir::cli {

// The report goes to `out`, a failure to read the database to `err`. Answers the exit
// status: 0 when the database is sound, 1 when problems were found or it cannot be read.
int runCheck(FileSystem& fs, const std::string& directory, std::FILE* out, std::FILE* err,
             int* outputError);

}  // namespace tolmir::cli
