// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/record_file_writer.h"

namespace tolmir {

Status RecordFileWriter::create(FileSystem& fs, const std::string& path, RecordKind kind,
                                const FileAccess& like) {
    recordSize_ = recordSize(kind);
    return file_.create(fs, path, like);
}

Status RecordFileWriter::writeHeader(const std::uint8_t* header) {
    return file_.write(0, header, recordSize_);
}

Status RecordFileWriter::writeRecord(std::int32_t r, const std::uint8_t* record) {
    if (r < 1) return Status::invalid("cannot write record " + std::to_string(r) + " to " + path());
    return file_.write(static_cast<std::uint64_t>(r) * recordSize_, record, recordSize_);
}

Status RecordFileWriter::writeRecords(std::int32_t r, std::int32_t count,
                                      const std::uint8_t* records) {
    if (r < 1 || count < 0)
        return Status::invalid("cannot write records " + std::to_string(r) + " to " + path());
    return file_.write(static_cast<std::uint64_t>(r) * recordSize_, records,
                       static_cast<std::size_t>(count) * recordSize_);
}

}  // namespace tolmir
