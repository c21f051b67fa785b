// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts files back as they were before a run that ended without finishing: the lines the
// editor appended to TOLMIR.DCT and a change list left over from an earlier run must not
// change when the run leaves nothing written.

#include <optional>
#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir::cli {

class FileRestore {
  public:
    explicit FileRestore(FileSystem& fs) : fs_(&fs) {}

    // Remembers the file's bytes and access, or that it is missing.
    Status remember(const std::string& path);
    // Puts back every remembered file that changed: removes one that was missing, writes
    // the old bytes into one that existed. Tries them all; the first failure is answered.
    Status restore();

  private:
    struct Saved {
        std::string path;
        std::optional<std::string> bytes;  // nullopt: the file was missing
        FileAccess access;
    };
    FileSystem* fs_;
    std::vector<Saved> saved_;
};

}  // namespace tolmir::cli
