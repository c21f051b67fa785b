// SPDX-License-Identifier: GPL-3.0-or-later
#include "block_writer.h"

#include <cstring>

namespace tolmir::gen {
namespace {
constexpr std::size_t blockSize = 1 << 20;
}

BlockWriter::BlockWriter(std::unique_ptr<File> file) : file_(std::move(file)) {
    buffer_.reserve(blockSize);
}

Status BlockWriter::create(FileSystem& fs, const std::string& path,
                           std::unique_ptr<BlockWriter>* writer) {
    std::unique_ptr<File> file;
    Status s = fs.create(path, &file);
    if (!s) return s;
    writer->reset(new BlockWriter(std::move(file)));
    return Status::ok();
}

Status BlockWriter::write(const void* data, std::size_t n) {
    if (!failure_) return failure_;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (n > 0) {
        std::size_t room = blockSize - buffer_.size();
        std::size_t take = n < room ? n : room;
        buffer_.insert(buffer_.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
        if (buffer_.size() == blockSize) {
            Status s = flush();
            if (!s) return s;
        }
    }
    return Status::ok();
}

Status BlockWriter::flush() {
    if (!buffer_.empty()) {
        Status s = file_->append(buffer_.data(), buffer_.size());
        buffer_.clear();
        if (!s) failure_ = s;
    }
    return failure_;
}

Status BlockWriter::close() {
    Status flushed = flush();
    Status closed = file_->close();
    return flushed ? closed : flushed;
}

std::string headerText(long count) {
    std::string field = " " + std::to_string(count);
    field.resize(10, ' ');
    return field + " 0" + std::string(9, ' ');
}

}  // namespace tolmir::gen
