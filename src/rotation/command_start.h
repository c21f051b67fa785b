// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every command does first with a directory it is given, before it reads anything
// there (its EDITS file included, so that a refusal for any other reason still leaves the
// directory whole): the system's files in it must be regular files, and a file rotation an
// earlier run left half done is finished or discarded (recoverInterruptedRotation, which
// holds the directory's lock while it works).

#include <string>
#include <vector>

#include "db/data_directory.h"
#include "util/file_system.h"
#include "util/status.h"

namespace tolmir {

// For a directory known to be one. *done gets one line for each thing done, for the user;
// it stays empty when there was nothing to do.
Status recoverAtStart(const DataDirectory& directory, std::vector<std::string>* done);

// For a path as a command was given it. One that is no directory is left to the command's
// own checks (*isDirectory false, nothing done); one that cannot be examined is a failure,
// or a rotation to finish could go unseen.
Status recoverAtStart(FileSystem& fs, const std::string& path, std::vector<std::string>* done,
                      bool* isDirectory = nullptr);

}  // namespace tolmir
