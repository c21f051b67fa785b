// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file system whose files of one name fail every read from a byte on, naming the place
// each was asked for: a damaged disk part way through a file.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "testing/forwarding_file_system.h"

namespace tolmir::testing {

class FailingReadsFrom : public ForwardingFileSystem {
  public:
    // Reads of a file whose path holds `name` fail at offsets from `from` on.
    FailingReadsFrom(FileSystem& base, std::string name, std::uint64_t from)
        : ForwardingFileSystem(base), name_(std::move(name)), from_(from) {}

    Status openRead(const std::string& path, std::unique_ptr<File>* file) override {
        Status s = ForwardingFileSystem::openRead(path, file);
        if (s && path.find(name_) != std::string::npos)
            *file = std::make_unique<Failing>(std::move(*file), from_);
        return s;
    }

  private:
    class Failing final : public File {
      public:
        Failing(std::unique_ptr<File> base, std::uint64_t from)
            : base_(std::move(base)), from_(from) {}
        Status readAt(std::uint64_t offset, void* buffer, std::size_t n,
                      std::size_t* got) override {
            *got = 0;
            if (offset >= from_) return Status::ioError("cannot read at " + std::to_string(offset));
            return base_->readAt(offset, buffer, n, got);
        }
        Status writeAt(std::uint64_t offset, const void* data, std::size_t n) override {
            return base_->writeAt(offset, data, n);
        }
        Status append(const void* data, std::size_t n) override { return base_->append(data, n); }
        Status size(std::uint64_t* bytes) override { return base_->size(bytes); }
        Status sync() override { return base_->sync(); }
        Status close() override { return base_->close(); }
        const std::string& path() const override { return base_->path(); }

      private:
        std::unique_ptr<File> base_;
        std::uint64_t from_;
    };

    std::string name_;
    std::uint64_t from_;
};

}  // namespace tolmir::testing
