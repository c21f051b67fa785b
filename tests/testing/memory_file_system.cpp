// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolmir::testing {
namespace {

// Paths are compared without a final "/": "/d/" and "/d" are the same directory.
std::string normal(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string parentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class MemoryFile final : public File {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::Bytes> bytes, std::string path, bool readable,
               bool writable)
        : bytes_(std::move(bytes)),
          path_(std::move(path)),
          readable_(readable),
          writable_(writable) {}

    Status readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* got) override {
        *got = 0;
        if (!readable_) return fileFailure("read", path_, EBADF);
        if (offset >= bytes_->size()) return Status::ok();
        std::size_t take = std::min<std::uint64_t>(n, bytes_->size() - offset);
        if (take > 0) std::memcpy(buffer, bytes_->data() + offset, take);
        *got = take;
        return Status::ok();
    }

    Status writeAt(std::uint64_t offset, const void* data, std::size_t n) override {
        if (!writable_) return fileFailure("write", path_, EBADF);
        if (bytes_->size() < offset + n) bytes_->resize(offset + n);
        if (n > 0) std::memcpy(bytes_->data() + offset, data, n);
        return Status::ok();
    }

    Status append(const void* data, std::size_t n) override {
        return writeAt(bytes_->size(), data, n);
    }

    Status size(std::uint64_t* bytes) override {
        *bytes = bytes_->size();
        return Status::ok();
    }

    Status sync() override { return Status::ok(); }
    Status close() override { return Status::ok(); }
    const std::string& path() const override { return path_; }

  private:
    std::shared_ptr<MemoryFileSystem::Bytes> bytes_;
    std::string path_;
    bool readable_;
    bool writable_;
};

class MemoryLock final : public DirectoryLock {
  public:
    MemoryLock(std::shared_ptr<std::set<std::string>> locked, std::string directory)
        : locked_(std::move(locked)), directory_(std::move(directory)) {}
    ~MemoryLock() override { locked_->erase(directory_); }

  private:
    std::shared_ptr<std::set<std::string>> locked_;
    std::string directory_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() : locked_(std::make_shared<std::set<std::string>>()) {
    directories_.insert("/");
}

void MemoryFileSystem::addDirectory(const std::string& path) {
    std::string p = normal(path);
    while (p != "/" && p != "." && directories_.insert(p).second) p = parentOf(p);
}

void MemoryFileSystem::writeFile(const std::string& path, std::string_view bytes) {
    writeFile(path, Bytes(bytes.begin(), bytes.end()));
}

void MemoryFileSystem::writeFile(const std::string& path, const Bytes& bytes) {
    std::string p = normal(path);
    addDirectory(parentOf(p));
    files_[p] = std::make_shared<Bytes>(bytes);
}

const MemoryFileSystem::Bytes* MemoryFileSystem::fileBytes(const std::string& path) const {
    auto it = files_.find(normal(path));
    return it == files_.end() ? nullptr : it->second.get();
}

std::map<std::string, MemoryFileSystem::Bytes> MemoryFileSystem::snapshot() const {
    std::map<std::string, Bytes> picture;
    for (const auto& [path, bytes] : files_) picture[path] = *bytes;
    for (const std::string& directory : directories_) picture[directory + "/"] = {};
    return picture;
}

bool MemoryFileSystem::parentExists(const std::string& path) const {
    return directories_.count(parentOf(path)) > 0;
}

Status MemoryFileSystem::open(const std::string& path, Mode mode, std::unique_ptr<File>* file) {
    std::lock_guard lock(mutex_);
    const char* what = mode == Mode::create ? "create" : "open";
    std::string p = normal(path);
    if (directories_.count(p)) return fileFailure(what, path, EISDIR);
    auto it = files_.find(p);
    if (it == files_.end()) {
        if (mode == Mode::read || !parentExists(p)) return fileFailure(what, path, ENOENT);
        it = files_.emplace(p, std::make_shared<Bytes>()).first;
    }
    // A created file is a new one, as the real layer makes it: a handle on the old one
    // keeps the old bytes.
    if (mode == Mode::create) it->second = std::make_shared<Bytes>();
    *file =
        std::make_unique<MemoryFile>(it->second, path, mode != Mode::append, mode != Mode::read);
    return Status::ok();
}

Status MemoryFileSystem::openRead(const std::string& path, std::unique_ptr<File>* file) {
    return open(path, Mode::read, file);
}
Status MemoryFileSystem::openReadWrite(const std::string& path, std::unique_ptr<File>* file) {
    return open(path, Mode::readWrite, file);
}
Status MemoryFileSystem::create(const std::string& path, std::unique_ptr<File>* file,
                                const FileAccess& /*like*/) {
    return open(path, Mode::create, file);
}
Status MemoryFileSystem::openAppend(const std::string& path, std::unique_ptr<File>* file,
                                    const FileAccess& /*like*/) {
    return open(path, Mode::append, file);
}

Status MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    std::string f = normal(from), t = normal(to);
    auto it = files_.find(f);
    if (it == files_.end()) return fileFailure("rename", from + " to " + to, ENOENT);
    if (directories_.count(t)) return fileFailure("rename", from + " to " + to, EISDIR);
    if (!parentExists(t)) return fileFailure("rename", from + " to " + to, ENOENT);
    std::shared_ptr<Bytes> bytes = it->second;
    files_.erase(it);
    files_[t] = std::move(bytes);
    return Status::ok();
}

Status MemoryFileSystem::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::string p = normal(path);
    if (directories_.count(p)) return fileFailure("delete", path, EISDIR);
    if (files_.erase(p) == 0) return fileFailure("delete", path, ENOENT);
    return Status::ok();
}

Status MemoryFileSystem::listDirectory(const std::string& directory,
                                       std::vector<DirectoryEntry>* entries) {
    std::lock_guard lock(mutex_);
    entries->clear();
    std::string d = normal(directory);
    if (!directories_.count(d)) {
        int error = files_.count(d) ? ENOTDIR : ENOENT;
        return fileFailure("read the directory", directory, error);
    }
    std::string prefix = d == "/" ? "/" : d + "/";
    auto child = [&](const std::string& path) {
        return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
               path.find('/', prefix.size()) == std::string::npos;
    };
    for (const auto& entry : files_)
        if (child(entry.first)) entries->push_back({entry.first.substr(prefix.size()), false});
    for (const std::string& path : directories_)
        if (child(path)) entries->push_back({path.substr(prefix.size()), true});
    return Status::ok();
}

FileKind MemoryFileSystem::kindOf(const std::string& path, int* error) {
    std::lock_guard lock(mutex_);
    if (error) *error = 0;
    std::string p = normal(path);
    if (directories_.count(p)) return FileKind::directory;
    // "/d/X/" names a directory: a file spelled so is not there.
    if (files_.count(p) && !path.empty() && path.back() != '/') return FileKind::regular;
    return FileKind::missing;
}

Status MemoryFileSystem::entryIdentityOf(const std::string& path, EntryIdentity* identity) {
    std::lock_guard lock(mutex_);
    *identity = EntryIdentity();
    identity->kind = kindOf(path);
    // A file is its bytes' holder, which a rename keeps.
    auto it = files_.find(normal(path));
    if (identity->kind == FileKind::regular)
        identity->inode = reinterpret_cast<std::uintptr_t>(it->second.get());
    return Status::ok();
}

Status MemoryFileSystem::identify(const std::string& path, FileIdentity* identity) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(normal(path));
    if (it == files_.end()) return fileFailure("examine", path, ENOENT);
    *identity = FileIdentity{};
    identity->inode = reinterpret_cast<std::uintptr_t>(it->second.get());
    identity->size = it->second->size();
    return Status::ok();
}

Status MemoryFileSystem::checkRename(const std::string& from, const std::string& /*to*/) {
    std::lock_guard lock(mutex_);
    if (!files_.count(normal(from))) return fileFailure("examine", from, ENOENT);
    return Status::ok();
}

Status MemoryFileSystem::syncDirectory(const std::string& directory) {
    std::lock_guard lock(mutex_);
    if (!directories_.count(normal(directory)))
        return fileFailure("open the directory", directory, ENOENT);
    return Status::ok();
}

Status MemoryFileSystem::lockDirectory(const std::string& directory,
                                       std::unique_ptr<DirectoryLock>* lock) {
    std::lock_guard held(mutex_);
    std::string d = normal(directory);
    if (!directories_.count(d)) return fileFailure("open the directory", directory, ENOENT);
    if (!locked_->insert(d).second)
        return Status::refused(directory + " is in use by another run of tolmir");
    *lock = std::make_unique<MemoryLock>(locked_, d);
    return Status::ok();
}

}  // namespace tolmir::testing
