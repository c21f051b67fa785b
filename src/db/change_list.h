// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CHANGES.LST: this run's pending changes, 4-byte records numbered from 1 with no
// header. Which records count is held in memory (the change count). A file left over
// from an interrupted run is replaced by a fresh one, never written through: it might be
// a link, or a second name of some other file. Records go straight to the file.

#include <cstdint>
#include <memory>
#include <vector>

#include "db/data_directory.h"
#include "util/file_system.h"

namespace tolmir {

// One change: the subject's list position (later its old name number), 0 once the change
// was withdrawn, and the replacement's, 0 for a deletion.
struct ChangeRecord {
    std::int32_t subject = 0;
    std::int32_t replacement = 0;
};

class ChangeList {
  public:
    // Record r (1 and up): subject, then replacement, two-byte numbers low byte first.
    // A record beyond the end of the file is refused as bad data.
    Status readChange(std::int32_t r, ChangeRecord* change);
    // Each number must lie within 0 to 65,535.
    Status writeChange(std::int32_t r, const ChangeRecord& change);
    Status close();

    bool isOpen() const { return file_ != nullptr; }

  private:
    friend Status openChangeList(const DataDirectory& directory, ChangeList* list);
    std::unique_ptr<File> file_;
    // The records this handle has written whole, by number: the file is made afresh and
    // only this handle writes it, so they are what reading them back would give, and a
    // run reads each back several times. Any other record is read from the file.
    std::vector<ChangeRecord> written_;
    std::vector<bool> known_;
};

// Creates the data directory's change list afresh (FileSystem::create) and opens it for
// reading and writing.
Status openChangeList(const DataDirectory& directory, ChangeList* list);

// Deletes the data directory's change list when there is one.
Status deleteChangeList(const DataDirectory& directory);

}  // namespace tolmir
