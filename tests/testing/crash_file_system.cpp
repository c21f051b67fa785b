// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/crash_file_system.h"

#include <algorithm>
#include <filesystem>

namespace tolmir::testing {
namespace {

class CrashFile final : public File {
  public:
    CrashFile(CrashFileSystem& fs, std::unique_ptr<File> base) : fs_(&fs), base_(std::move(base)) {}

    Status readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* got) override {
        std::lock_guard lock(fs_->serial());
        fs_->beforeOperation();
        return base_->readAt(offset, buffer, n, got);
    }
    Status writeAt(std::uint64_t offset, const void* data, std::size_t n) override {
        std::lock_guard lock(fs_->serial());
        fs_->beforeOperation();
        return base_->writeAt(offset, data, n);
    }
    Status append(const void* data, std::size_t n) override {
        std::lock_guard lock(fs_->serial());
        fs_->beforeOperation();
        return base_->append(data, n);
    }
    Status size(std::uint64_t* bytes) override { return base_->size(bytes); }
    Status sync() override {
        std::lock_guard lock(fs_->serial());
        fs_->beforeOperation();
        Status s = base_->sync();
        if (s) fs_->fileSynced(path());
        return s;
    }
    Status close() override {
        std::lock_guard lock(fs_->serial());
        fs_->beforeOperation();
        return base_->close();
    }
    const std::string& path() const override { return base_->path(); }

  private:
    CrashFileSystem* fs_;
    std::unique_ptr<File> base_;
};

}  // namespace

CrashFileSystem::CrashFileSystem(FileSystem& base, std::string directory)
    : ForwardingFileSystem(base), directory_(std::move(directory)) {
    for (const auto& [name, bytes] : readFiles(directory_)) {
        if (name.back() == '/') continue;
        entries_[name] = durableData_.size();
        durableData_.push_back(bytes);
    }
    durableEntries_ = entries_;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
        if (entry.is_directory() && !entry.is_symlink())
            folders_.insert(entry.path().filename().string());
    durableFolders_ = folders_;
}

namespace {

// "FOLDER" of "FOLDER/NAME", empty for a name of the directory itself.
std::string folderOf(const std::string& name) {
    const std::size_t slash = name.find('/');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

}  // namespace

FileMap CrashFileSystem::crashImage() const {
    FileMap image;
    for (const std::string& folder : durableFolders_) image[folder + "/"] = "";
    for (const auto& [name, id] : durableEntries_)
        if (folderOf(name).empty() || durableFolders_.count(folderOf(name)))
            image[name] = durableData_[id];
    return image;
}

FileMap CrashFileSystem::imageOf(const std::map<std::string, std::size_t>& entries,
                                 const FileMap& now, bool torn) const {
    // What each file identity holds now, under its present name.
    std::map<std::size_t, const std::string*> current;
    for (const auto& [name, id] : entries_) {
        auto it = now.find(name);
        if (it != now.end()) current[id] = &it->second;
    }
    FileMap image;
    const std::set<std::string>& folders = &entries == &entries_ ? folders_ : durableFolders_;
    for (const std::string& folder : folders) image[folder + "/"] = "";
    for (const auto& [name, id] : entries) {
        if (!folderOf(name).empty() && !folders.count(folderOf(name))) continue;
        std::string bytes = durableData_[id];
        auto it = current.find(id);
        if (torn && it != current.end()) {
            const std::string& written = *it->second;
            if (written.size() > bytes.size() + 1 && written.compare(0, bytes.size(), bytes) == 0)
                bytes = written.substr(0, bytes.size() + (written.size() - bytes.size()) / 2);
        }
        image[name] = std::move(bytes);
    }
    return image;
}

void CrashFileSystem::beforeOperation() {
    const FileMap plain = crashImage();
    const FileMap now = readFiles(directory_);
    for (const FileMap& image : {imageOf(durableEntries_, now, true), imageOf(entries_, now, false),
                                 imageOf(entries_, now, true)}) {
        if (image == plain) continue;
        if (std::find(harsherImages_.begin(), harsherImages_.end(), image) == harsherImages_.end())
            harsherImages_.push_back(image);
    }
    images_.push_back(plain);
}

std::string CrashFileSystem::tracked(const std::string& path) const {
    if (path.compare(0, directory_.size(), directory_) != 0) return "";
    std::string name = path.substr(directory_.size());
    const std::size_t slash = name.find('/');
    return slash == std::string::npos || name.find('/', slash + 1) == std::string::npos ? name : "";
}

void CrashFileSystem::fileSynced(const std::string& path) {
    const std::string name = tracked(path);
    auto it = entries_.find(name);
    if (name.empty() || it == entries_.end()) return;
    durableData_[it->second] = readFiles(directory_)[name];
}

Status CrashFileSystem::open(const std::string& path, std::unique_ptr<File>* file, bool creates,
                             const std::function<Status(std::unique_ptr<File>*)>& opener) {
    std::lock_guard lock(serial_);
    beforeOperation();
    std::unique_ptr<File> opened;
    Status s = opener(&opened);
    if (!s) return s;
    const std::string name = tracked(path);
    // A new file is a new identity whose data has never reached the disk.
    if (creates && !name.empty() && !entries_.count(name)) {
        entries_[name] = durableData_.size();
        durableData_.emplace_back();
    }
    *file = std::make_unique<CrashFile>(*this, std::move(opened));
    return Status::ok();
}

Status CrashFileSystem::openRead(const std::string& path, std::unique_ptr<File>* file) {
    return open(path, file, false,
                [&](std::unique_ptr<File>* f) { return base().openRead(path, f); });
}
Status CrashFileSystem::openReadWrite(const std::string& path, std::unique_ptr<File>* file) {
    return open(path, file, true,
                [&](std::unique_ptr<File>* f) { return base().openReadWrite(path, f); });
}
Status CrashFileSystem::create(const std::string& path, std::unique_ptr<File>* file,
                               const FileAccess& like) {
    return open(path, file, true,
                [&](std::unique_ptr<File>* f) { return base().create(path, f, like); });
}
Status CrashFileSystem::openAppend(const std::string& path, std::unique_ptr<File>* file,
                                   const FileAccess& like) {
    return open(path, file, true,
                [&](std::unique_ptr<File>* f) { return base().openAppend(path, f, like); });
}

Status CrashFileSystem::rename(const std::string& from, const std::string& to) {
    std::lock_guard lock(serial_);
    beforeOperation();
    Status s = base().rename(from, to);
    const std::string source = tracked(from), target = tracked(to);
    if (s && !source.empty() && !target.empty() && entries_.count(source)) {
        entries_[target] = entries_[source];
        entries_.erase(source);
    }
    return s;
}

Status CrashFileSystem::remove(const std::string& path) {
    std::lock_guard lock(serial_);
    beforeOperation();
    Status s = base().remove(path);
    if (s) entries_.erase(tracked(path));
    return s;
}

Status CrashFileSystem::listDirectory(const std::string& directory,
                                      std::vector<DirectoryEntry>* entries) {
    std::lock_guard lock(serial_);
    beforeOperation();
    return base().listDirectory(directory, entries);
}

FileKind CrashFileSystem::kindOf(const std::string& path, int* error) {
    std::lock_guard lock(serial_);
    beforeOperation();
    return base().kindOf(path, error);
}

Status CrashFileSystem::entryIdentityOf(const std::string& path, EntryIdentity* identity) {
    std::lock_guard lock(serial_);
    beforeOperation();
    return base().entryIdentityOf(path, identity);
}

Status CrashFileSystem::identify(const std::string& path, FileIdentity* identity) {
    std::lock_guard lock(serial_);
    beforeOperation();
    return base().identify(path, identity);
}

Status CrashFileSystem::checkRename(const std::string& from, const std::string& to) {
    std::lock_guard lock(serial_);
    beforeOperation();
    return base().checkRename(from, to);
}

Status CrashFileSystem::syncDirectory(const std::string& directory) {
    std::lock_guard lock(serial_);
    beforeOperation();
    Status s = base().syncDirectory(directory);
    if (!s || directory.compare(0, directory_.size(), directory_) != 0) return s;
    // The entries of the directory synced reach the disk, those of the others stay as
    // they were there.
    std::string folder = directory.substr(directory_.size());
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const auto inSynced = [&](const std::string& name) { return folderOf(name) == folder; };
    std::erase_if(durableEntries_, [&](const auto& entry) { return inSynced(entry.first); });
    for (const auto& entry : entries_)
        if (inSynced(entry.first)) durableEntries_.insert(entry);
    if (folder.empty()) durableFolders_ = folders_;
    return s;
}

Status CrashFileSystem::lockDirectory(const std::string& directory,
                                      std::unique_ptr<DirectoryLock>* lock) {
    std::lock_guard serial(serial_);
    beforeOperation();
    return base().lockDirectory(directory, lock);
}

Status CrashFileSystem::createDirectory(const std::string& path) {
    std::lock_guard lock(serial_);
    beforeOperation();
    Status s = base().createDirectory(path);
    std::string name = tracked(path);
    if (!name.empty() && name.back() == '/') name.pop_back();
    if (s && !name.empty()) folders_.insert(name);
    return s;
}

Status CrashFileSystem::removeDirectory(const std::string& path) {
    std::lock_guard lock(serial_);
    beforeOperation();
    Status s = base().removeDirectory(path);
    std::string name = tracked(path);
    if (!name.empty() && name.back() == '/') name.pop_back();
    if (s) folders_.erase(name);
    return s;
}

}  // namespace tolmir::testing
