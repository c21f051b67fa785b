// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/fault_file_system.h"

#include "testing/system_error.h"

namespace tolmir::testing {
namespace {

class FaultFile final : public File {
  public:
    FaultFile(FaultFileSystem& fs, std::unique_ptr<File> base) : fs_(&fs), base_(std::move(base)) {}

    Status readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* got) override {
        if (int error = fs_->step("readAt", path())) {
            *got = 0;
            return fileFailure("read", path(), error);
        }
        return base_->readAt(offset, buffer, n, got);
    }

    Status writeAt(std::uint64_t offset, const void* data, std::size_t n) override {
        bool shortWrite = false;
        if (int error = fs_->step("writeAt", path(), &shortWrite)) {
            // The half that reached the file before the failure: the failure is the answer.
            if (shortWrite) base_->writeAt(offset, data, n / 2).ignoreFailure();
            return fileFailure("write", path(), error);
        }
        return base_->writeAt(offset, data, n);
    }

    Status append(const void* data, std::size_t n) override {
        bool shortWrite = false;
        if (int error = fs_->step("append", path(), &shortWrite)) {
            if (shortWrite) base_->append(data, n / 2).ignoreFailure();
            return fileFailure("write", path(), error);
        }
        return base_->append(data, n);
    }

    Status size(std::uint64_t* bytes) override {
        if (int error = fs_->step("size", path())) return fileFailure("examine", path(), error);
        return base_->size(bytes);
    }

    Status sync() override {
        if (int error = fs_->step("sync", path())) return fileFailure("sync", path(), error);
        return fs_->skippingSyncs() ? Status::ok() : base_->sync();
    }

    void startWriteback(std::uint64_t offset, std::uint64_t n) override {
        fs_->noteWriteback(path(), offset, n);
        base_->startWriteback(offset, n);
    }

    Status close() override {
        // A failed close still lets go of the file, as the system's close does.
        if (int error = fs_->step("close", path())) {
            base_->close().ignoreFailure();
            return fileFailure("close", path(), error);
        }
        return base_->close();
    }

    const std::string& path() const override { return base_->path(); }

  private:
    FaultFileSystem* fs_;
    std::unique_ptr<File> base_;
};

}  // namespace

void FaultFileSystem::failAt(long k, int error, bool fromThenOn) {
    count_ = 0;
    log_.clear();
    injected_ = false;
    failAt_ = k;
    error_ = platformError(error);
    fromThenOn_ = fromThenOn;
    shortWrite_ = false;
    only_.clear();
}

void FaultFileSystem::shortWriteAt(long k, bool fromThenOn) {
    failAt(k, ENOSPC, fromThenOn);
    shortWrite_ = true;
    if (fromThenOn) only_ = {"writeAt", "append"};
}

int FaultFileSystem::step(const std::string& operation, const std::string& path, bool* shortWrite) {
    std::lock_guard lock(mutex_);
    ++count_;
    counted(count_);
    log_.push_back(operation + " " + path);
    if (failAt_ <= 0 || count_ < failAt_ || (count_ > failAt_ && !fromThenOn_)) return 0;
    if (!only_.empty() && std::find(only_.begin(), only_.end(), operation) == only_.end()) return 0;
    injected_ = true;
    if (shortWrite) *shortWrite = shortWrite_;
    return error_;
}

Status FaultFileSystem::open(const char* operation, const char* what, const std::string& path,
                             std::unique_ptr<File>* file,
                             const std::function<Status(std::unique_ptr<File>*)>& opener) {
    if (int error = step(operation, path)) return fileFailure(what, path, error);
    std::unique_ptr<File> opened;
    Status s = opener(&opened);
    if (!s) return s;
    *file = std::make_unique<FaultFile>(*this, std::move(opened));
    return Status::ok();
}

Status FaultFileSystem::openRead(const std::string& path, std::unique_ptr<File>* file) {
    return open("openRead", "open", path, file,
                [&](std::unique_ptr<File>* f) { return base().openRead(path, f); });
}

Status FaultFileSystem::openReadWrite(const std::string& path, std::unique_ptr<File>* file) {
    return open("openReadWrite", "open", path, file,
                [&](std::unique_ptr<File>* f) { return base().openReadWrite(path, f); });
}

Status FaultFileSystem::create(const std::string& path, std::unique_ptr<File>* file,
                               const FileAccess& like) {
    return open("create", "create", path, file,
                [&](std::unique_ptr<File>* f) { return base().create(path, f, like); });
}

Status FaultFileSystem::openAppend(const std::string& path, std::unique_ptr<File>* file,
                                   const FileAccess& like) {
    return open("openAppend", "open", path, file,
                [&](std::unique_ptr<File>* f) { return base().openAppend(path, f, like); });
}

Status FaultFileSystem::rename(const std::string& from, const std::string& to) {
    if (int error = step("rename", from + " " + to))
        return fileFailure("rename", from + " to " + to, error);
    return base().rename(from, to);
}

Status FaultFileSystem::remove(const std::string& path) {
    if (int error = step("remove", path)) return fileFailure("delete", path, error);
    return base().remove(path);
}

Status FaultFileSystem::listDirectory(const std::string& directory,
                                      std::vector<DirectoryEntry>* entries) {
    if (int error = step("listDirectory", directory)) {
        entries->clear();
        return fileFailure("read the directory", directory, error);
    }
    return base().listDirectory(directory, entries);
}

FileKind FaultFileSystem::kindOf(const std::string& path, int* error) {
    if (int failure = step("kindOf", path)) {
        if (error) *error = failure;
        return FileKind::missing;
    }
    return base().kindOf(path, error);
}

Status FaultFileSystem::entryIdentityOf(const std::string& path, EntryIdentity* identity) {
    if (int error = step("entryIdentityOf", path)) return fileFailure("examine", path, error);
    return base().entryIdentityOf(path, identity);
}

Status FaultFileSystem::identify(const std::string& path, FileIdentity* identity) {
    if (int error = step("identify", path)) return fileFailure("examine", path, error);
    return base().identify(path, identity);
}

Status FaultFileSystem::checkRename(const std::string& from, const std::string& to) {
    if (int error = step("checkRename", from + " " + to))
        return fileFailure("examine", from, error);
    return base().checkRename(from, to);
}

Status FaultFileSystem::syncDirectory(const std::string& directory) {
    if (int error = step("syncDirectory", directory))
        return fileFailure("sync the directory", directory, error);
    return skipSyncs_ ? Status::ok() : base().syncDirectory(directory);
}

Status FaultFileSystem::lockDirectory(const std::string& directory,
                                      std::unique_ptr<DirectoryLock>* lock) {
    if (int error = step("lockDirectory", directory)) return fileFailure("lock", directory, error);
    return base().lockDirectory(directory, lock);
}

Status FaultFileSystem::createDirectory(const std::string& path) {
    if (int error = step("createDirectory", path))
        return fileFailure("create the directory", path, error);
    return base().createDirectory(path);
}

Status FaultFileSystem::removeDirectory(const std::string& path) {
    if (int error = step("removeDirectory", path))
        return fileFailure("remove the directory", path, error);
    return base().removeDirectory(path);
}

}  // namespace tolmir::testing
