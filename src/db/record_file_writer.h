// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes INDIV2.NEW or MARR2.NEW in large blocks: the header record and records 1 to
// count. A write that fails leaves no partial file behind once abandon() is called (the
// destructor calls it for a file never finished).

#include <cstdint>
#include <string>

#include "db/block_file_writer.h"
#include "db/record_fields.h"
#include "util/file_system.h"

namespace tolmir {

class RecordFileWriter {
  public:
    // With the access of `like`, the file it is to replace (FileSystem::create).
    Status create(FileSystem& fs, const std::string& path, RecordKind kind,
                  const FileAccess& like = FileAccess());
    Status writeHeader(const std::uint8_t* header);
    // Record r (1 and up) goes to file record r + 1.
    Status writeRecord(std::int32_t r, const std::uint8_t* record);
    // Records r to r + count - 1, lying one after another in `records`.
    Status writeRecords(std::int32_t r, std::int32_t count, const std::uint8_t* records);
    // Stores, syncs and closes the file.
    Status finish() { return file_.finish(); }
    // Every record stored and on its way to the disk, not yet synced: finish() follows.
    Status complete() { return file_.complete(); }
    void abandon() { file_.abandon(); }
    bool isFinished() const { return file_.isFinished(); }

    // The size and CRC-32 of the finished file, summed as it was written.
    bool contentSum(std::uint64_t* size, std::uint32_t* crc) const {
        return file_.contentSum(size, crc);
    }

    const std::string& path() const { return file_.path(); }

  private:
    BlockFileWriter file_;
    std::size_t recordSize_ = 0;
};

}  // namespace tolmir
