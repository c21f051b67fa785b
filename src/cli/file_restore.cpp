// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/file_restore.h"

#include <utility>

#include "util/synced_file.h"
#include "util/whole_file.h"

namespace tolmir::cli {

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
                s = writeWholeFileSynced(*fs_, saved.path, *saved.bytes, saved.access);
        }
        if (!s && first) first = s;
    }
    return first;
}

}  // namespace tolmir::cli
