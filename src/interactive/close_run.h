// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The closing step that every way out of the interactive run passes through.

#include <string>

#include "util/file_system.h"
#include "util/status.h"

namespace tolmir {

// Deletes CHANGES.LST from the data directory when one has been chosen (non-empty) and
// the list is there, and sets the colours to 7 on 0. A directory that another run holds
// is left alone: its change list is that run's. The program's end follows.
Status closeRun(FileSystem& fs, const std::string& dataDirectory);

}  // namespace tolmir
