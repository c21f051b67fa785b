// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file layer of a run that a signal may stop: once a stop signal has been noted,
// every operation that reads, writes, creates or renames is refused, so that the run ends
// through its ordinary failure path. Closing, removing and looking at the directory still
// work: the clean-up needs them.

#include <memory>
#include <string>

#include "util/forwarding_file_system.h"

namespace tolmir {

class StoppableFileSystem : public ForwardingFileSystem {
  public:
    using ForwardingFileSystem::ForwardingFileSystem;

    Status openRead(const std::string& path, std::unique_ptr<File>* file) override;
    Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) override;
    Status create(const std::string& path, std::unique_ptr<File>* file,
                  const FileAccess& like = FileAccess()) override;
    Status openAppend(const std::string& path, std::unique_ptr<File>* file,
                      const FileAccess& like = FileAccess()) override;
    Status readInput(const std::string& path, const InputBlocks& take) override;
    Status readStandardInput(const InputBlocks& take) override;
    Status rename(const std::string& from, const std::string& to) override;
    Status syncDirectory(const std::string& directory) override;
    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override;
    Status createDirectory(const std::string& path) override;
};

// The refusal once a signal was noted (ok when none was): "the run was stopped by
// SIGTERM before <what> <path>".
Status stoppedBefore(const std::string& what, const std::string& path);

}  // namespace tolmir
