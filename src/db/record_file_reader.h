// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads INDIV2.DAT or MARR2.DAT: the header record, then the records 1 to the header's
// count, streamed in large blocks. Refused before any record is handed out, naming the
// file: a missing file, one too short for its header record, a negative count, a file
// shorter than its count says and one holding whole records beyond its count.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/record_block_reader.h"
#include "db/record_fields.h"
#include "util/file_system.h"

namespace tolmir {

class RecordFileReader {
  public:
    Status open(FileSystem& fs, const std::string& path, RecordKind kind);

    std::int32_t count() const { return count_; }
    // The whole header record, copied unchanged by the rewrite.
    const std::vector<std::uint8_t>& header() const { return header_; }

    // Record r, 1 to count; *record stays valid until the next call. Reading in record
    // order is what keeps it fast.
    Status readRecord(std::int32_t r, const std::uint8_t** record);
    // Records r to r + *count - 1 (at least one, at most to the count), one after another
    // from *records; valid until the next call.
    Status readRecords(std::int32_t r, const std::uint8_t** records, std::int32_t* count);
    // The same records, handed over from the start of *block, for a pass that changes
    // them (RecordBlockReader::takeRecords).
    Status takeRecords(std::int32_t r, std::vector<std::uint8_t>* block, std::int32_t* count);
    // A reader of the open file's records with a block of its own (index 0 is record 1),
    // for a part of them read on another thread meanwhile: reads are made at a given
    // place, never from a shared position. Valid while the file is open.
    RecordBlockReader blockReader() const;
    Status close();

  private:
    std::unique_ptr<File> file_;
    std::optional<RecordBlockReader> records_;
    std::vector<std::uint8_t> header_;
    std::int32_t count_ = 0;
    std::size_t recordSize_ = 0;
};

}  // namespace tolmir
