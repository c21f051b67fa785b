// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/synced_file.h"

#include <unistd.h>

#include <memory>
#include <utility>

#include "util/path_text.h"

namespace tolmir {
namespace {

// The failure of `step` on the temporary, told of the file it stands for.
Status stepFailure(const char* step, const std::string& path, const Status& s) {
    return s.systemError() != 0 ? fileFailure(step, path, s.systemError()) : s;
}

}  // namespace

PendingWholeFile::PendingWholeFile(FileSystem& fs, std::string path)
    : fs_(fs),
      path_(std::move(path)),
      temporary_(path_ + "." + std::to_string(::getpid()) + ".tmp") {}

PendingWholeFile::~PendingWholeFile() {
    // Best effort: a temporary that stays behind is a stray file, never the file itself.
    if (written_ && !committed_) fs_.remove(temporary_).ignoreFailure();
}

Status PendingWholeFile::write(std::string_view bytes, const FileAccess& access) {
    if (fs_.kindOf(temporary_) != FileKind::missing)
        return Status::refused(temporary_ + " is in the way of writing " + path_);
    std::unique_ptr<File> file;
    Status s = fs_.create(temporary_, &file, access);
    written_ = s.isOk() || fs_.kindOf(temporary_) != FileKind::missing;
    if (!s) return stepFailure("create", path_, s);
    s = file->append(bytes.data(), bytes.size());
    if (!s) s = stepFailure("write", path_, s);
    if (s) {
        s = file->sync();
        if (!s) s = stepFailure("sync", path_, s);
    }
    Status closed = file->close();
    if (s && !closed) s = stepFailure("close", path_, closed);
    return s;
}

Status PendingWholeFile::commit() {
    Status s = fs_.rename(temporary_, path_);
    if (!s) return stepFailure("replace", path_, s);
    committed_ = true;
    s = fs_.syncDirectory(directoryOfPath(path_));
    return s ? s : stepFailure("sync the directory of", path_, s);
}

Status writeWholeFileSynced(FileSystem& fs, const std::string& path, std::string_view bytes,
                            const FileAccess& access) {
    PendingWholeFile pending(fs, path);
    Status s = pending.write(bytes, access);
    return s ? pending.commit() : s;
}

Status writeFileSynced(FileSystem& fs, const std::string& path, std::string_view bytes,
                       const FileAccess& access) {
    std::unique_ptr<File> file;
    Status s = fs.create(path, &file, access);
    if (!s) return s;
    s = file->append(bytes.data(), bytes.size());
    if (s) s = file->sync();
    Status closed = file->close();
    return s ? closed : s;
}

}  // namespace tolmir
