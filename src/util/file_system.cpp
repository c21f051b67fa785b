// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/file_system.h"

#include <cstdint>

namespace tolmir {

Status FileSystem::readInput(const std::string& path, const InputBlocks& take) {
    std::unique_ptr<File> file;
    Status s = openRead(path, &file);
    if (!s) return s;
    // To the end of what can be read, whatever the size said when it was opened.
    std::string block(64 * 1024, '\0');
    std::uint64_t at = 0;
    for (std::size_t got = block.size(); s && got == block.size();) {
        s = file->readAt(at, block.data(), block.size(), &got);
        if (s && got > 0) s = take(std::string_view(block.data(), got));
        at += got;
    }
    Status closed = file->close();
    return s ? closed : s;
}

// A layer without directories of its own (a test's, say) has none to make.
Status FileSystem::createDirectory(const std::string& path) {
    return Status::ioError("cannot create the directory " + path + ": not supported here");
}

Status FileSystem::removeDirectory(const std::string& path) {
    return Status::ioError("cannot remove the directory " + path + ": not supported here");
}

Status FileSystem::freeSpace(const std::string& /*directory*/, std::uint64_t* bytes) {
    *bytes = UINT64_MAX;
    return Status::ok();
}

Status FileSystem::readStandardInput(const InputBlocks&) {
    return Status::refused("standard input cannot be read by this file layer");
}

FileAccess narrowerAccess(const FileAccess& a, const FileAccess& b) {
    if (!a.known) return b;
    if (!b.known) return a;
    FileAccess narrower = a;
    narrower.mode = a.mode & b.mode;
    if (a.group != b.group) narrower.mode &= ~std::uint32_t{070};
    return narrower;
}

Status notRegularFile(const std::string& path, FileKind kind) {
    const char* what = "not a regular file";
    switch (kind) {
        case FileKind::link:
            what = "a symbolic link";
            break;
        case FileKind::fifo:
            what = "a FIFO";
            break;
        case FileKind::device:
            what = "a device";
            break;
        case FileKind::directory:
            what = "a directory";
            break;
        case FileKind::missing:
        case FileKind::regular:
        case FileKind::other:
            break;
    }
    std::string text = path + " is " + what;
    if (kind != FileKind::other) text += ", not a regular file";
    return Status::refused(text +
                           ": the database files and tolmir's own files beside them must be "
                           "regular files (copy a file there rather than link it)");
}

}  // namespace tolmir
