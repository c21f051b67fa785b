// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/record_file_reader.h"

#include "db/layout.h"
#include "db/record_count.h"

namespace tolmir {

Status RecordFileReader::open(FileSystem& fs, const std::string& path, RecordKind kind) {
    close().ignoreFailure();  // a file read before, only read: nothing to lose
    count_ = 0;
    header_.clear();
    std::size_t size = recordSize(kind);
    Status s = fs.openRead(path, &file_);
    if (!s) {
        if (s.code() == Status::Code::notFound) return Status::notFound(path + " is missing");
        return s;
    }
    std::uint64_t bytes = 0;
    s = file_->size(&bytes);
    std::vector<std::uint8_t> header(size);
    std::size_t got = 0;
    if (s) s = file_->readAt(0, header.data(), size, &got);
    if (s && got < size) s = Status::badData(path + " is too short to hold its header record");
    std::int32_t count = s ? parseRecordCount(header.data()) : 0;
    if (s && count < 0)
        s = Status::badData(path + " is damaged: its header counts " + std::to_string(count) +
                            " records");
    std::uint64_t held = bytes / size;
    if (s && held < static_cast<std::uint64_t>(count) + 1)
        s = Status::badData(path + " is shorter than its header says: the header counts " +
                            std::to_string(count) + " records, the file holds " +
                            std::to_string(held - 1));
    // Records past the count would be left out of a rewrite: a count damaged into 0 or
    // into text would silently delete them all. A partial record at the end (an append
    // torn off) is no record and stays ignored.
    if (s && held > static_cast<std::uint64_t>(count) + 1) {
        const std::uint64_t extra = held - 1 - static_cast<std::uint64_t>(count);
        s = Status::badData(path + " holds " + std::to_string(extra) +
                            (extra == 1 ? " whole record" : " whole records") + " beyond the " +
                            std::to_string(count) +
                            " its header counts; its header is damaged, and a rewrite would "
                            "drop them");
    }
    if (!s) {
        file_.reset();
        return s;
    }
    count_ = count;
    recordSize_ = size;
    header_ = std::move(header);
    records_.emplace(*file_, size, size, count_);
    return Status::ok();
}

Status RecordFileReader::readRecord(std::int32_t r, const std::uint8_t** record) {
    if (!file_) return Status::invalid("cannot read a record: the file is not open");
    return records_->record(r - 1, record);
}

Status RecordFileReader::readRecords(std::int32_t r, const std::uint8_t** records,
                                     std::int32_t* count) {
    *count = 0;
    if (!file_) return Status::invalid("cannot read a record: the file is not open");
    std::int64_t n = 0;
    Status s = records_->records(r - 1, records, &n);
    *count = static_cast<std::int32_t>(n);
    return s;
}

Status RecordFileReader::takeRecords(std::int32_t r, std::vector<std::uint8_t>* block,
                                     std::int32_t* count) {
    *count = 0;
    if (!file_) return Status::invalid("cannot read a record: the file is not open");
    std::int64_t n = 0;
    Status s = records_->takeRecords(r - 1, block, &n);
    *count = static_cast<std::int32_t>(n);
    return s;
}

RecordBlockReader RecordFileReader::blockReader() const {
    return RecordBlockReader(*file_, recordSize_, recordSize_, count_);
}

Status RecordFileReader::close() {
    records_.reset();
    if (!file_) return Status::ok();
    Status s = file_->close();
    file_.reset();
    return s;
}

}  // namespace tolmir
