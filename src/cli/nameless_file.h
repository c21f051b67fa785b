// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A name file whose header counts no name (0, or text that is no number) leaves nothing
// to list or to rewrite. The interactive run ends at its alphabetising as a run over no
// names must; the command line says instead which file is at fault.

#include <cstdint>
#include <string>

#include "util/file_system.h"

namespace tolmir::cli {

// Refuses `count` 0 for the name file at `path`, naming it.
Status refuseNamelessFile(const std::string& path, std::int32_t count);

// The same for the name file as it is on disk; a file that cannot be read is left to the
// run, which reports it.
Status refuseNamelessFile(FileSystem& fs, const std::string& path);

}  // namespace tolmir::cli
