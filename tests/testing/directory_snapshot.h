// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every file's bytes and every subdirectory under a directory, read outside the file
// layer: two snapshots compare equal exactly when nothing was written, made or removed.

#include <map>
#include <string>

namespace tolmir::testing {

// Keyed by the path below `directory`; a subdirectory's key ends in "/" and holds "".
// An unreadable file holds "<unreadable>", a FIFO or device "<not a file>". A missing directory
// gives an empty map.
std::map<std::string, std::string> snapshotDirectory(const std::string& directory);

}  // namespace tolmir::testing
