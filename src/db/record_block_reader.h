// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixed-length records read in large blocks: a pass over a million records costs a few
// dozen system calls rather than a million. Records are asked for in any order; a
// record outside the block in hand loads the block that starts with it.

#include <cstdint>
#include <vector>

#include "util/file_system.h"

namespace tolmir {

class RecordBlockReader {
  public:
    static constexpr std::size_t blockBytes = 256 * 1024;

    // Records of recordSize bytes start at byte firstOffset; there are recordCount of
    // them. The file is not owned.
    RecordBlockReader(File& file, std::size_t recordSize, std::uint64_t firstOffset,
                      std::int64_t recordCount);

    // Record `index` (0-based); *record stays valid until the next call. A file that
    // ends before the record is refused as bad data.
    Status record(std::int64_t index, const std::uint8_t** record);
    // Records `index` on, as many as the block holds: *count of them (at least 1)
    // lie one after another from *records, valid until the next call. A pass that works
    // through a block at a time costs one call a block rather than one a record.
    Status records(std::int64_t index, const std::uint8_t** records, std::int64_t* count);
    // The same records, handed over in *block (from its first byte) instead of lent: the
    // block read is exchanged for *block's buffer when it starts at `index`, so that a
    // pass that changes records needs no copy of them.
    Status takeRecords(std::int64_t index, std::vector<std::uint8_t>* block, std::int64_t* count);

  private:
    File* file_;
    std::size_t recordSize_;
    std::uint64_t firstOffset_;
    std::int64_t recordCount_;
    std::vector<std::uint8_t> block_;
    std::int64_t blockFirst_ = 0;  // index of the first record held
    std::int64_t blockCount_ = 0;  // records held
};

}  // namespace tolmir
