// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/name_file_reader.h"

#include <cstring>

#include "db/layout.h"
#include "db/record_count.h"

namespace tolmir {

Status NameFileReader::open(FileSystem& fs, const std::string& path) {
    close().ignoreFailure();  // a file read before, only read: nothing to lose
    count_ = 0;
    read_ = 0;
    Status s = fs.openRead(path, &file_);
    if (!s) return s;
    std::uint64_t bytes = 0;
    s = file_->size(&bytes);
    std::uint8_t header[layout::nameRecordSize];
    std::size_t got = 0;
    if (s) s = file_->readAt(0, header, sizeof header, &got);
    if (s && got < sizeof header)
        s = Status::badData(path + " is too short to hold its header record");
    std::int32_t count = s ? parseRecordCount(header) : 0;
    if (s && count < 0)
        s = Status::badData(path + " is damaged: its header counts " + std::to_string(count) +
                            " names");
    if (s && count > layout::maxNameCount)
        s = Status::badData(path + " counts " + std::to_string(count) +
                            " names in its header, more than the 65,535 that name numbers "
                            "can reach");
    std::uint64_t held = bytes / layout::nameRecordSize;
    if (s && held < static_cast<std::uint64_t>(count) + 1)
        s = Status::badData(path + " ends before its last name: its header counts " +
                            std::to_string(count) + " names, the file holds " +
                            std::to_string(held == 0 ? 0 : held - 1));
    if (!s) {
        file_.reset();
        return s;
    }
    count_ = count;
    records_.emplace(*file_, layout::nameRecordSize, layout::nameRecordSize, count_);
    return Status::ok();
}

Status NameFileReader::next(std::string* name) {
    if (!file_ || read_ >= count_)
        return Status::invalid("no name is left to read in the name file");
    const std::uint8_t* record = nullptr;
    Status s = records_->record(read_, &record);
    if (!s) return s;
    const auto* field = reinterpret_cast<const char*>(record + layout::nameFieldOffset);
    const void* zero = std::memchr(field, 0, layout::nameFieldLength);
    std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field)
                              : layout::nameFieldLength;
    name->assign(field, length);
    ++read_;
    if (read_ == count_) return close();
    return Status::ok();
}

Status NameFileReader::close() {
    records_.reset();
    if (!file_) return Status::ok();
    Status s = file_->close();
    file_.reset();
    return s;
}

}  // namespace tolmir
