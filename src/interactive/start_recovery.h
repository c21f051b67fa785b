// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interactive run's share of what every start does first: the system's files in the
// data directory must be regular files, and a file rotation that an earlier run left half
// done there is finished or discarded before the directory's files are looked at (see
// rotation/rotation_recovery.h), and the user is told what was done, or, when nothing
// could be, what state the directory is in.

#include <string>

#include "util/file_system.h"
#include "util/status.h"

namespace tolmir {

// Recovers `directory` (ending in "/"). When there was something to tell, the screen
// shows it, word-wrapped and kept for the normal terminal, then "Hit any key to
// continue." and waits. Answers the recovery's status.
Status recoverOnScreen(FileSystem& fs, const std::string& directory);

}  // namespace tolmir
