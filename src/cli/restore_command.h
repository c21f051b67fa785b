// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --restore DIRECTORY: the .OLD set becomes the database again, the present files the
// .OLD set (rotation/old_set_restore.h); --restore --generation N the same for generation
// N of TOLMIR.BAK; --restore --list shows the backups there are.

#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "util/file_system.h"

namespace tolmir::cli {

// Messages go to `err`, the list to `out`. Answers the exit status: 0 restored (or
// listed), 1 refused or failed (the message says what each file is then), 128 + N when
// signal N arrived during the renames.
int runRestore(FileSystem& fs, const CliOptions& options, std::FILE* out, std::FILE* err);

}  // namespace tolmir::cli
