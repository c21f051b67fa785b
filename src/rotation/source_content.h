// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of the files a run is made from: the size and CRC-32 of each, summed when
// the run begins and once more just before the commit. A program that writes to a file
// through a shared mapping changes neither its size nor its times, so only its content
// tells that the new files no longer hold all of it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rotation/rotation_journal.h"
#include "util/file_system.h"
#include "util/status.h"

namespace tolmir {

// Sums each file at `paths` (nullopt for a missing one), its parts on up to `threads`
// threads at once (this one among them; fewer when the system gives none).
Status sumFiles(FileSystem& fs, const std::vector<std::string>& paths, unsigned threads,
                std::vector<std::optional<FileFingerprint>>* sums);

// The sums of the files as the run began.
class SourceContent {
  public:
    SourceContent(FileSystem& fs, const std::vector<std::string>& paths);

    Status sums(std::vector<std::optional<FileFingerprint>>* sums) const;

  private:
    Status status_;
    std::vector<std::optional<FileFingerprint>> sums_;
};

// The threads a sum of the sources takes: up to 8, as the machine has cores.
unsigned contentThreads();

}  // namespace tolmir
