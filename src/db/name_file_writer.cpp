// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/name_file_writer.h"

#include <algorithm>
#include <cstring>

#include "db/layout.h"
#include "db/record_count.h"

namespace tolmir {

Status NameFileWriter::create(FileSystem& fs, const std::string& path, const FileAccess& like) {
    return file_.create(fs, path, like);
}

Status NameFileWriter::writeName(std::int32_t nameNumber, std::string_view name,
                                 std::uint16_t leftLink, std::uint16_t rightLink) {
    if (nameNumber < 1 || nameNumber > layout::maxNameCount)
        return Status::invalid("cannot write name number " + std::to_string(nameNumber) + " to " +
                               path());
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::uint8_t record[layout::nameRecordSize] = {};
    record[layout::nameLeftLinkOffset] = static_cast<std::uint8_t>(leftLink & 0xFF);
    record[layout::nameLeftLinkOffset + 1] = static_cast<std::uint8_t>(leftLink >> 8);
    std::memcpy(record + layout::nameFieldOffset, name.data(),
                std::min(name.size(), layout::nameFieldLength));
    record[layout::nameRightLinkOffset] = static_cast<std::uint8_t>(rightLink & 0xFF);
    record[layout::nameRightLinkOffset + 1] = static_cast<std::uint8_t>(rightLink >> 8);
    return file_.write(static_cast<std::uint64_t>(nameNumber) * layout::nameRecordSize, record,
                       sizeof record);
}

Status NameFileWriter::finish(std::int32_t count) {
    Status s = writeHeader(count);
    if (!s) return s;
    return file_.finish();
}

Status NameFileWriter::writeHeader(std::int32_t count) {
    std::string header = formatNameHeader(count);
    return file_.write(0, header.data(), header.size());
}

}  // namespace tolmir
