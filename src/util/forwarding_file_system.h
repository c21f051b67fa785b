// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of a file layer that wraps another: every operation is passed on to the wrapped
// layer, so that a wrapper overrides only the operations it refuses, counts, fails or
// tracks, and a new operation of FileSystem is forwarded in one place. Each call is passed
// on in the caller's thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir {

class ForwardingFileSystem : public FileSystem {
  public:
    explicit ForwardingFileSystem(FileSystem& base) : base_(&base) {}

    Status openRead(const std::string& path, std::unique_ptr<File>* file) override {
        return base_->openRead(path, file);
    }
    Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) override {
        return base_->openReadWrite(path, file);
    }
    Status create(const std::string& path, std::unique_ptr<File>* file,
                  const FileAccess& like = FileAccess()) override {
        return base_->create(path, file, like);
    }
    Status openAppend(const std::string& path, std::unique_ptr<File>* file,
                      const FileAccess& like = FileAccess()) override {
        return base_->openAppend(path, file, like);
    }
    Status readInput(const std::string& path, const InputBlocks& take) override {
        return base_->readInput(path, take);
    }
    Status readStandardInput(const InputBlocks& take) override {
        return base_->readStandardInput(take);
    }
    Status rename(const std::string& from, const std::string& to) override {
        return base_->rename(from, to);
    }
    Status remove(const std::string& path) override { return base_->remove(path); }
    Status listDirectory(const std::string& directory,
                         std::vector<DirectoryEntry>* entries) override {
        return base_->listDirectory(directory, entries);
    }
    FileKind kindOf(const std::string& path, int* error = nullptr) override {
        return base_->kindOf(path, error);
    }
    FileKind entryKindOf(const std::string& path, int* error = nullptr) override {
        return base_->entryKindOf(path, error);
    }
    Status entryIdentityOf(const std::string& path, EntryIdentity* identity) override {
        return base_->entryIdentityOf(path, identity);
    }
    Status identify(const std::string& path, FileIdentity* identity) override {
        return base_->identify(path, identity);
    }
    Status accessOf(const std::string& path, FileAccess* access) override {
        return base_->accessOf(path, access);
    }
    Status checkRename(const std::string& from, const std::string& to) override {
        return base_->checkRename(from, to);
    }
    Status syncDirectory(const std::string& directory) override {
        return base_->syncDirectory(directory);
    }
    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override {
        return base_->lockDirectory(directory, lock);
    }
    Status createDirectory(const std::string& path) override {
        return base_->createDirectory(path);
    }
    Status removeDirectory(const std::string& path) override {
        return base_->removeDirectory(path);
    }
    Status freeSpace(const std::string& directory, std::uint64_t* bytes) override {
        return base_->freeSpace(directory, bytes);
    }
    Status checkDirectoryUnmoved(const std::string& directory) override {
        return base_->checkDirectoryUnmoved(directory);
    }

  protected:
    FileSystem& base() const { return *base_; }

  private:
    FileSystem* base_;
};

}  // namespace tolmir
