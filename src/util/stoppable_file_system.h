// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file layer of a run that a signal may stop: once a stop signal has been noted,
// every operation that reads, writes, creates or renames is refused, so that the run ends
// through its ordinary failure path. Closing, removing and looking at the directory still
// work: the clean-up needs them.

#include "util/file_system.h"

namespace tolmir {

class StoppableFileSystem : public FileSystem {
  public:
    explicit StoppableFileSystem(FileSystem& base) : base_(&base) {}

    Status openRead(const std::string& path, std::unique_ptr<File>* file) override;
    Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) override;
    Status create(const std::string& path, std::unique_ptr<File>* file,
                  const FileAccess& like = FileAccess()) override;
    Status openAppend(const std::string& path, std::unique_ptr<File>* file,
                      const FileAccess& like = FileAccess()) override;
    Status readInput(const std::string& path, const InputBlocks& take) override;
    Status readStandardInput(const InputBlocks& take) override;
    Status rename(const std::string& from, const std::string& to) override;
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
    Status checkDirectoryUnmoved(const std::string& directory) override {
        return base_->checkDirectoryUnmoved(directory);
    }
    Status accessOf(const std::string& path, FileAccess* access) override {
        return base_->accessOf(path, access);
    }
    Status checkRename(const std::string& from, const std::string& to) override {
        return base_->checkRename(from, to);
    }
    Status syncDirectory(const std::string& directory) override;
    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override;
    Status createDirectory(const std::string& path) override;
    Status removeDirectory(const std::string& path) override {
        return base_->removeDirectory(path);
    }
    Status freeSpace(const std::string& directory, std::uint64_t* bytes) override {
        return base_->freeSpace(directory, bytes);
    }

  private:
    FileSystem* base_;
};

// The refusal once a signal was noted (ok when none was): "the run was stopped by
// SIGTERM before <what> <path>".
Status stoppedBefore(const std::string& what, const std::string& path);

}  // namespace tolmir
