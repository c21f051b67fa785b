// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of the files a run is made from: the size and CRC-32 of each, summed when
// the run begins and once more just before the commit. A program that writes to a file
// through a shared mapping changes neither its size nor its times, so only its content
// tells that the new files no longer hold all of it.

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rotation/rotation_journal.h"
#include "util/file_system.h"
#include "util/status.h"

namespace tolmir {

// Sums each file at `paths` (nullopt for a missing one), its parts on up to `threads`
// threads at once (this one among them; fewer when the system gives none).
Status sumFiles(FileSystem& fs, const std::vector<std::string>& paths, unsigned threads,
                std::vector<std::optional<FileFingerprint>>* sums);

// The sums of the files as the run began, taken on a thread beside the run, since the run
// need not wait for them until its commit.
class SourceContent {
  public:
    SourceContent(FileSystem& fs, std::vector<std::string> paths);
    ~SourceContent();
    SourceContent(const SourceContent&) = delete;
    SourceContent& operator=(const SourceContent&) = delete;

    // Waits for the sums.
    Status sums(std::vector<std::optional<FileFingerprint>>* sums);

  private:
    void sum();

    FileSystem* fs_;
    std::vector<std::string> paths_;
    std::thread thread_;
    Status status_;
    std::vector<std::optional<FileFingerprint>> sums_;
};

}  // namespace tolmir
