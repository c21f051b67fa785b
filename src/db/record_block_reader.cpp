// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/record_block_reader.h"

#include <algorithm>

namespace tolmir {

RecordBlockReader::RecordBlockReader(File& file, std::size_t recordSize, std::uint64_t firstOffset,
                                     std::int64_t recordCount)
    : file_(&file),
      recordSize_(recordSize),
      firstOffset_(firstOffset),
      recordCount_(recordCount),
      block_(std::max<std::size_t>(1, blockBytes / recordSize) * recordSize) {}

Status RecordBlockReader::record(std::int64_t index, const std::uint8_t** record) {
    if (index < 0 || index >= recordCount_)
        return Status::invalid("record " + std::to_string(index + 1) + " of " + file_->path() +
                               " lies outside its count");
    if (index < blockFirst_ || index >= blockFirst_ + blockCount_) {
        auto perBlock = static_cast<std::int64_t>(block_.size() / recordSize_);
        std::int64_t wanted = std::min(perBlock, recordCount_ - index);
        std::size_t bytes = static_cast<std::size_t>(wanted) * recordSize_;
        std::size_t got = 0;
        blockFirst_ = index;
        blockCount_ = 0;
        Status s = file_->readAt(firstOffset_ + static_cast<std::uint64_t>(index) * recordSize_,
                                 block_.data(), bytes, &got);
        if (!s) return s;
        blockCount_ = static_cast<std::int64_t>(got / recordSize_);
        if (blockCount_ == 0)
            return Status::badData(file_->path() + " ends before its record " +
                                   std::to_string(index + 1) + " of " +
                                   std::to_string(recordCount_));
    }
    *record = block_.data() + static_cast<std::size_t>(index - blockFirst_) * recordSize_;
    return Status::ok();
}

Status RecordBlockReader::records(std::int64_t index, const std::uint8_t** records,
                                  std::int64_t* count) {
    *count = 0;
    Status s = record(index, records);
    if (s) *count = blockFirst_ + blockCount_ - index;
    return s;
}

}  // namespace tolmir

namespace tolmir {

Status RecordBlockReader::takeRecords(std::int64_t index, std::vector<std::uint8_t>* block,
                                      std::int64_t* count) {
    const std::uint8_t* first = nullptr;
    Status s = records(index, &first, count);
    if (!s) return s;
    const std::size_t bytes = static_cast<std::size_t>(*count) * recordSize_;
    if (index != blockFirst_) {
        block->assign(first, first + bytes);
        return s;
    }
    const std::size_t size = block_.size();
    block->resize(size);
    block_.swap(*block);
    block->resize(bytes);
    blockCount_ = 0;  // the next records are read into the buffer given in exchange
    return s;
}

}  // namespace tolmir
