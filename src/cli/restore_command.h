#pragma once
// --restore DIRECTORY: the .OLD set becomes the database again, the present files the
// .OLD set (rotation/old_set_restore.h).

#include <cstdio>
#include <string>

#include "util/file_system.h"

namespace tolmir::cli {

// Messages go to `err`. Answers the exit status: 0 restored, 1 refused or failed (the
// message says what each file is then), 128 + N when signal N arrived during the renames.
int runRestore(FileSystem& fs, const std::string& directory, std::FILE* err);

}  // namespace tolmir::cli
