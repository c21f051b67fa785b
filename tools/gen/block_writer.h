// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a new file in large blocks, so that a million records take a few writes.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir::gen {

class BlockWriter {
  public:
    // Creates (or empties) the file at `path`.
    static Status create(FileSystem& fs, const std::string& path,
                         std::unique_ptr<BlockWriter>* writer);

    Status write(const void* data, std::size_t n);
    Status write(const std::string& text) { return write(text.data(), text.size()); }
    // Writes what is buffered and closes the file; the first failure of any write wins.
    Status close();

  private:
    explicit BlockWriter(std::unique_ptr<File> file);
    Status flush();

    std::unique_ptr<File> file_;
    std::vector<unsigned char> buffer_;
    Status failure_;
};

// The 21 header bytes of a .DAT file: the count with its sign position in ten characters,
// then " 0" and nine blanks.
std::string headerText(long count);

}  // namespace tolmir::gen
