#include "db/block_file_writer.h"

namespace tolmir {

Status BlockFileWriter::create(FileSystem& fs, const std::string& path) {
    abandon();
    fs_ = &fs;
    path_ = path;
    firstFailure_ = Status::ok();
    buffer_.clear();
    buffer_.reserve(blockBytes);
    return fs.create(path, &file_);
}

Status BlockFileWriter::write(std::uint64_t offset, const void* data, std::size_t n) {
    if (!firstFailure_) return firstFailure_;
    if (!file_) return Status::invalid("cannot write " + path_ + ": the file is not open");
    if (!buffer_.empty() && offset != bufferOffset_ + buffer_.size()) {
        Status s = flush();
        if (!s) return s;
    }
    if (buffer_.empty()) bufferOffset_ = offset;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    if (buffer_.size() >= blockBytes) return flush();
    return Status::ok();
}

Status BlockFileWriter::flush() {
    if (buffer_.empty()) return Status::ok();
    Status s = file_->writeAt(bufferOffset_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!s) firstFailure_ = s;
    return s;
}

Status BlockFileWriter::finish() {
    if (!firstFailure_) return firstFailure_;
    if (!file_) return Status::invalid("cannot finish " + path_ + ": the file is not open");
    Status s = flush();
    if (s) s = file_->sync();
    if (s) s = file_->close();
    if (!s) {
        firstFailure_ = s;
        return s;
    }
    file_.reset();
    return Status::ok();
}

void BlockFileWriter::abandon() {
    if (!file_) return;
    file_->close();  // the file goes anyway; its close cannot matter
    file_.reset();
    fs_->remove(path_);
    buffer_.clear();
}

}  // namespace tolmir
