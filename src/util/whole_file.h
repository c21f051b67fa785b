// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole file read into memory, for the small files that are read at once (the prefix
// list, the dictionary, EDITS, the journal, a file kept for putting back).

#include <cstddef>
#include <limits>
#include <string>

#include "util/file_system.h"

namespace tolmir {

// Reads the file at `path` into *bytes, block by block until a read ends short, so that a
// file whose size the system does not tell is read whole too. Stops once more than
// `limit` bytes are in (the caller knows such a file by its size). The file is closed
// again; the first failure wins.
Status readWholeFile(FileSystem& fs, const std::string& path, std::string* bytes,
                     std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace tolmir
