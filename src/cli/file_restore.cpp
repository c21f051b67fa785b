#include "cli/file_restore.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolmir::cli {
namespace {

Status readWhole(FileSystem& fs, const std::string& path, std::string* bytes) {
    std::unique_ptr<File> file;
    Status s = fs.openRead(path, &file);
    std::uint64_t size = 0;
    if (s) s = file->size(&size);
    if (s) {
        bytes->resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        s = file->readAt(0, bytes->data(), bytes->size(), &got);
        bytes->resize(got);
    }
    if (file) {
        Status closed = file->close();
        if (s) s = closed;
    }
    return s;
}

Status putBack(FileSystem& fs, const std::string& path, const std::string& bytes) {
    std::unique_ptr<File> file;
    Status s = fs.create(path, &file);
    if (s && !bytes.empty()) s = file->writeAt(0, bytes.data(), bytes.size());
    if (s) s = file->sync();
    if (file) {
        Status closed = file->close();
        if (s) s = closed;
    }
    return s;
}

}  // namespace

Status FileRestore::remember(const std::string& path) {
    Saved saved{path, std::nullopt};
    FileKind kind = fs_->kindOf(path);
    if (kind == FileKind::regular) {
        std::string bytes;
        Status s = readWhole(*fs_, path, &bytes);
        if (!s) return s;
        saved.bytes = std::move(bytes);
    } else if (kind != FileKind::missing) {
        return Status::refused(path + " is not a plain file");
    }
    saved_.push_back(std::move(saved));
    return Status::ok();
}

Status FileRestore::restore() {
    Status first;
    for (const Saved& saved : saved_) {
        Status s;
        bool exists = fs_->kindOf(saved.path) == FileKind::regular;
        if (!saved.bytes) {
            if (exists) s = fs_->remove(saved.path);
        } else {
            std::string now;
            if (exists) s = readWhole(*fs_, saved.path, &now);
            if (s && (!exists || now != *saved.bytes)) s = putBack(*fs_, saved.path, *saved.bytes);
        }
        if (!s && first) first = s;
    }
    return first;
}

}  // namespace tolmir::cli
