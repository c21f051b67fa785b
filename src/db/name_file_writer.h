// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes NAME2.NEW: each name at the record of its name number, in whatever order the
// names come, and the header, last or first. A write that fails leaves no partial file behind
// once abandon() is called (the destructor calls it for a file never finished).

#include <cstdint>
#include <string>
#include <string_view>

#include "db/block_file_writer.h"
#include "util/file_system.h"

namespace tolmir {

class NameFileWriter {
  public:
    // With the access of `like`, the file it is to replace (FileSystem::create).
    Status create(FileSystem& fs, const std::string& path, const FileAccess& like = FileAccess());
    // Name number 1 to 65,535 goes to file record number + 1: the left link, the name
    // with trailing blanks removed followed by bytes of value 0 to 17 bytes (cut to 17),
    // the right link.
    Status writeName(std::int32_t nameNumber, std::string_view name, std::uint16_t leftLink,
                     std::uint16_t rightLink);
    // Writes the header for `count` names, then stores, syncs and closes the file.
    Status finish(std::int32_t count);
    // The header for `count` names written first, before name 1: a file whose names then
    // come in number order is summed as it is written (contentSum). finish() follows.
    Status writeHeader(std::int32_t count);
    // Stores, syncs and closes a file whose header was written first.
    Status finish() { return file_.finish(); }
    // The size and CRC-32 of a finished file written front to back.
    bool contentSum(std::uint64_t* size, std::uint32_t* crc) const {
        return file_.contentSum(size, crc);
    }
    void abandon() { file_.abandon(); }
    bool isFinished() const { return file_.isFinished(); }

    const std::string& path() const { return file_.path(); }

  private:
    BlockFileWriter file_;
};

}  // namespace tolmir
