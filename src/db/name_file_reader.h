// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads NAME2.DAT once, front to back: the header count, then that many names in file
// order, the i-th being old name number i. Links are read and discarded: the tree is
// always rebuilt. A file that cannot be read whole is refused before any name is
// handed out, with a message naming the file and the problem.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "db/record_block_reader.h"
#include "util/file_system.h"

namespace tolmir {

class NameFileReader {
  public:
    // Refused as bad data: a file too short for its header, a negative count, a count
    // above 65,535 (two-byte name numbers cannot reach further) and a file that ends
    // before its count.
    Status open(FileSystem& fs, const std::string& path);

    std::int32_t count() const { return count_; }
    std::int32_t namesRead() const { return read_; }

    // The next name: the 17 bytes of its field cut before the first byte of value 0.
    // The file is closed as soon as the last name has been read.
    Status next(std::string* name);
    Status close();

  private:
    std::unique_ptr<File> file_;
    std::optional<RecordBlockReader> records_;
    std::int32_t count_ = 0;
    std::int32_t read_ = 0;
};

}  // namespace tolmir
