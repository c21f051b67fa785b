#include "util/file_system.h"

#include <cstdint>

namespace tolmir {

Status FileSystem::readInput(const std::string& path, std::string* bytes) {
    bytes->clear();
    std::unique_ptr<File> file;
    Status s = openRead(path, &file);
    if (!s) return s;
    // To the end of what can be read, whatever the size said when it was opened.
    constexpr std::size_t chunk = 64 * 1024;
    for (std::size_t got = chunk; s && got == chunk;) {
        const std::size_t at = bytes->size();
        bytes->resize(at + chunk);
        s = file->readAt(at, bytes->data() + at, chunk, &got);
        bytes->resize(at + (s ? got : 0));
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
