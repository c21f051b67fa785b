// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/file_restore.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "util/whole_file.h"

namespace tolmir::cli {
namespace {

Status putBack(FileSystem& fs, const std::string& path, const std::string& bytes,
               const FileAccess& access) {
    std::unique_ptr<File> file;
    Status s = fs.create(path, &file, access);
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
    Saved saved{path, std::nullopt, {}};
    FileKind kind = fs_->kindOf(path);
    if (kind == FileKind::regular) {
        std::string bytes;
        Status s = readWholeFile(*fs_, path, &bytes);
        if (s) s = fs_->accessOf(path, &saved.access);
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
            if (exists) s = readWholeFile(*fs_, saved.path, &now);
            if (s && (!exists || now != *saved.bytes))
                s = putBack(*fs_, saved.path, *saved.bytes, saved.access);
        }
        if (!s && first) first = s;
    }
    return first;
}

}  // namespace tolmir::cli
