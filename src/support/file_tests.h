// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Existence tests in the support library's style: -1 for yes, 0 for no. Neither ever
// fails otherwise or asks anything; the library error code says why an answer is 0:
// -1 for an empty path, 256 + the system's error number when the system could not look,
// and 0 for a plain absence.
//
// One trailing "/" is dropped. The last component of the path is matched without regard
// to case in its parent directory, since databases copied from old disks often arrive in
// lower case (an exact match is tried first); the directories leading to it are taken as
// written. Hidden and read-only entries count like any other. The name is matched
// literally: there are no wildcards.

#include <string>

#include "util/file_system.h"

namespace tolmir {

// -1 when a file, not a directory, of that name exists.
int fileExists(FileSystem& fs, const std::string& path);

// -1 when the path names a directory. "/" alone is the root and exists. A drive root
// ("A:/", any three characters whose second is ":") names a drive: on Windows it answers
// as that drive does; elsewhere there are none, and it answers 0, as a drive without a
// disk did.
int directoryExists(FileSystem& fs, const std::string& path);

}  // namespace tolmir
