// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of the system in a data directory (or an output directory), systemFileNames:
// each must be a regular file or absent. A link would let a rename or a write land on
// another file, and a FIFO would hold every open up.

#include "db/data_directory.h"
#include "util/status.h"

namespace tolmir {

// Refuses, naming it, an entry of the directory that is one of the system's files under
// any spelling and is a symbolic link, a FIFO, a device or anything else that is neither
// a regular file nor a directory. Only looks: what every command checks before it reads
// or writes anything. A directory that cannot be listed is answered as that failure.
Status checkSystemFilesAreRegular(const DataDirectory& directory);

}  // namespace tolmir
