// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/block_file_writer.h"

#include <algorithm>

#include "util/crc32.h"

namespace tolmir {

Status BlockFileWriter::create(FileSystem& fs, const std::string& path, const FileAccess& like) {
    abandon();
    fs_ = &fs;
    path_ = path;
    firstFailure_ = Status::ok();
    buffer_.clear();
    buffer_.reserve(blockBytes);
    unsyncedFrom_ = unsyncedTo_ = 0;
    completed_ = finished_ = false;
    inOrder_ = true;
    summedTo_ = 0;
    sum_ = 0;
    return fs.create(path, &file_, like);
}

Status BlockFileWriter::write(std::uint64_t offset, const void* data, std::size_t n) {
    if (!firstFailure_) return firstFailure_;
    if (!file_) return Status::invalid("cannot write " + path_ + ": the file is not open");
    if (!buffer_.empty() && offset != bufferOffset_ + buffer_.size()) {
        Status s = flush();
        if (!s) return s;
    }
    // A write of half a block or more gains nothing from being gathered.
    if (buffer_.empty() && n >= blockBytes / 2) return store(offset, data, n);
    if (buffer_.empty()) bufferOffset_ = offset;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    if (buffer_.size() >= blockBytes) return flush();
    return Status::ok();
}

Status BlockFileWriter::flush() {
    if (buffer_.empty()) return Status::ok();
    Status s = store(bufferOffset_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return s;
}

Status BlockFileWriter::store(std::uint64_t offset, const void* data, std::size_t n) {
    Status s = file_->writeAt(offset, data, n);
    if (!s) {
        firstFailure_ = s;
        return s;
    }
    // Summed from the bytes in hand, while they are still in the processor's cache, so that
    // the file need not be read back for its fingerprint.
    if (inOrder_ && offset == summedTo_) {
        sum_ = crc32(sum_, data, n);
        summedTo_ += n;
    } else {
        inOrder_ = false;
    }
    if (unsyncedTo_ == unsyncedFrom_) {
        unsyncedFrom_ = offset;
        unsyncedTo_ = offset + n;
    } else {
        unsyncedFrom_ = std::min(unsyncedFrom_, offset);
        unsyncedTo_ = std::max(unsyncedTo_, offset + n);
    }
    if (unsyncedTo_ - unsyncedFrom_ >= writebackBytes) {
        file_->startWriteback(unsyncedFrom_, unsyncedTo_ - unsyncedFrom_);
        unsyncedFrom_ = unsyncedTo_ = 0;
    }
    return s;
}

Status BlockFileWriter::finish() {
    if (!firstFailure_) return firstFailure_;
    if (completed_) {
        // Syncing through a new handle flushes what the closed one left to the system.
        Status s = fs_->openRead(path_, &file_);
        if (s) s = file_->sync();
        if (s) s = file_->close();
        if (!s) {
            firstFailure_ = s;
            return s;
        }
        file_.reset();
        completed_ = false;
        finished_ = true;
        return Status::ok();
    }
    if (!file_) return Status::invalid("cannot finish " + path_ + ": the file is not open");
    Status s = flush();
    if (s) s = file_->sync();
    if (s) s = file_->close();
    if (!s) {
        firstFailure_ = s;
        return s;
    }
    file_.reset();
    finished_ = true;
    releaseBuffer();
    return Status::ok();
}

bool BlockFileWriter::contentSum(std::uint64_t* size, std::uint32_t* crc) const {
    if (!finished_ || !inOrder_) return false;
    *size = summedTo_;
    *crc = sum_;
    return true;
}

Status BlockFileWriter::complete() {
    if (!firstFailure_) return firstFailure_;
    if (!file_) return Status::invalid("cannot complete " + path_ + ": the file is not open");
    Status s = flush();
    if (!s) return s;
    if (unsyncedTo_ != unsyncedFrom_) {
        file_->startWriteback(unsyncedFrom_, unsyncedTo_ - unsyncedFrom_);
        unsyncedFrom_ = unsyncedTo_ = 0;
    }
    s = file_->close();
    if (!s) {
        firstFailure_ = s;
        return s;
    }
    file_.reset();
    completed_ = true;
    releaseBuffer();
    return Status::ok();
}

// A writer that has stored everything keeps no block: the set of new files holds its
// writers until the rotation, which reads the files back in blocks of its own.
void BlockFileWriter::releaseBuffer() {
    std::vector<std::uint8_t>().swap(buffer_);
}

void BlockFileWriter::abandon() {
    if (!file_ && !completed_) return;
    if (file_) file_->close().ignoreFailure();  // the file goes anyway; its close cannot matter
    file_.reset();
    completed_ = false;
    // Abandoned after a failure that is the one reported, or by a run that ends unfinished:
    // a NAME2.NEW left behind is never taken for a new database without a journal.
    fs_->remove(path_).ignoreFailure();
    releaseBuffer();
}

}  // namespace tolmir
