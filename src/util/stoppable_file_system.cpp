// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/stoppable_file_system.h"

#include "util/stop_signals.h"

namespace tolmir {
namespace {

class StoppableFile final : public File {
  public:
    explicit StoppableFile(std::unique_ptr<File> base) : base_(std::move(base)) {}

    Status readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* got) override {
        *got = 0;
        Status s = stoppedBefore("reading", path());
        return s ? base_->readAt(offset, buffer, n, got) : s;
    }
    Status writeAt(std::uint64_t offset, const void* data, std::size_t n) override {
        Status s = stoppedBefore("writing", path());
        return s ? base_->writeAt(offset, data, n) : s;
    }
    Status append(const void* data, std::size_t n) override {
        Status s = stoppedBefore("writing", path());
        return s ? base_->append(data, n) : s;
    }
    Status size(std::uint64_t* bytes) override { return base_->size(bytes); }
    Status sync() override {
        Status s = stoppedBefore("syncing", path());
        return s ? base_->sync() : s;
    }
    Status close() override { return base_->close(); }
    const std::string& path() const override { return base_->path(); }

  private:
    std::unique_ptr<File> base_;
};

template <typename Open>
Status opened(const std::string& path, std::unique_ptr<File>* file, Open open) {
    Status s = stoppedBefore("opening", path);
    std::unique_ptr<File> base;
    if (s) s = open(&base);
    if (s) *file = std::make_unique<StoppableFile>(std::move(base));
    return s;
}

}  // namespace

Status stoppedBefore(const std::string& what, const std::string& path) {
    const int signal = stopSignal();
    if (signal == 0) return Status::ok();
    return Status::ioError("the run was stopped by " + signalName(signal) + " before " + what +
                           " " + path);
}

Status StoppableFileSystem::openRead(const std::string& path, std::unique_ptr<File>* file) {
    return opened(path, file, [&](std::unique_ptr<File>* f) { return base().openRead(path, f); });
}

Status StoppableFileSystem::readInput(const std::string& path, const InputBlocks& take) {
    Status s = stoppedBefore("reading", path);
    // A long input (a pipe that keeps giving) ends at the next block after a stop.
    return s ? base().readInput(path,
                                [&](std::string_view block) {
                                    Status stopped = stoppedBefore("reading more of", path);
                                    return stopped ? take(block) : stopped;
                                })
             : s;
}

Status StoppableFileSystem::readStandardInput(const InputBlocks& take) {
    const std::string name = "standard input";
    Status s = stoppedBefore("reading", name);
    return s ? base().readStandardInput([&](std::string_view block) {
        Status stopped = stoppedBefore("reading more of", name);
        return stopped ? take(block) : stopped;
    })
             : s;
}

Status StoppableFileSystem::openReadWrite(const std::string& path, std::unique_ptr<File>* file) {
    return opened(path, file,
                  [&](std::unique_ptr<File>* f) { return base().openReadWrite(path, f); });
}

Status StoppableFileSystem::create(const std::string& path, std::unique_ptr<File>* file,
                                   const FileAccess& like) {
    return opened(path, file,
                  [&](std::unique_ptr<File>* f) { return base().create(path, f, like); });
}

Status StoppableFileSystem::openAppend(const std::string& path, std::unique_ptr<File>* file,
                                       const FileAccess& like) {
    return opened(path, file,
                  [&](std::unique_ptr<File>* f) { return base().openAppend(path, f, like); });
}

Status StoppableFileSystem::rename(const std::string& from, const std::string& to) {
    Status s = stoppedBefore("renaming", from);
    return s ? base().rename(from, to) : s;
}

Status StoppableFileSystem::createDirectory(const std::string& path) {
    Status s = stoppedBefore("creating", path);
    return s ? base().createDirectory(path) : s;
}

Status StoppableFileSystem::syncDirectory(const std::string& directory) {
    Status s = stoppedBefore("syncing", directory);
    return s ? base().syncDirectory(directory) : s;
}

Status StoppableFileSystem::lockDirectory(const std::string& directory,
                                          std::unique_ptr<DirectoryLock>* lock) {
    Status s = stoppedBefore("locking", directory);
    return s ? base().lockDirectory(directory, lock) : s;
}

}  // namespace tolmir
