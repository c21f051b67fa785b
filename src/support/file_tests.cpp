// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/file_tests.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "support/library_error.h"
#include "util/letter_case.h"
#include "util/path_text.h"

namespace tolmir {
namespace {

void setSystemError(int error) {
    libraryErrorCode() = static_cast<std::int16_t>(256 + error);
}

// The path without trailing NULs and without one trailing separator.
std::string withoutEnd(std::string path) {
    while (!path.empty() && path.back() == '\0') path.pop_back();
    if (!path.empty() && isPathSeparator(path.back())) path.pop_back();
    return path;
}

bool parentIsDirectory(FileSystem& fs, const std::string& parent) {
    int parentError = 0;
    FileKind parentKind = fs.kindOf(parent, &parentError);
    if (parentKind == FileKind::directory) return true;
    if (parentError != 0) setSystemError(parentError);
    return false;
}

// Whether the parent lists an entry of the wanted kind spelt as `name` in any letter case;
// none when the listing fails.
std::optional<bool> listedInAnyCase(FileSystem& fs, const std::string& parent,
                                    const std::string& name, FileKind wanted) {
    std::vector<DirectoryEntry> entries;
    Status listed = fs.listDirectory(parent, &entries);
    if (!listed) {
        if (listed.code() != Status::Code::notFound) setSystemError(listed.systemError());
        return std::nullopt;
    }
    for (const DirectoryEntry& entry : entries) {
        if (!equalIgnoringCase(entry.name, name)) continue;
        if (entry.isDirectory != (wanted == FileKind::directory)) continue;
        if (fs.kindOf(parent + entry.name) == wanted) return true;
    }
    return false;
}

// Whether `path` names an entry of the wanted kind, its last component matched without
// regard to case.
int entryExists(FileSystem& fs, std::string path, FileKind wanted) {
    libraryErrorCode() = 0;
    if (path.empty()) {
        libraryErrorCode() = -1;
        return 0;
    }
    path = withoutEnd(std::move(path));
    if (path.empty()) return 0;

    std::size_t slash = lastPathSeparator(path);
    std::string parent = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return 0;

    int error = 0;
    FileKind kind = fs.kindOf(path, &error);
    if (kind == wanted) return -1;
    if (name == "." || name == "..") return 0;
    if (!parent.empty() && !parentIsDirectory(fs, parent)) return 0;
    const std::optional<bool> listed = listedInAnyCase(fs, parent, name, wanted);
    if (!listed) return 0;
    if (*listed) return -1;
    if (error != 0 && kind == FileKind::missing) setSystemError(error);
    return 0;
}

}  // namespace

int fileExists(FileSystem& fs, const std::string& path) {
    return entryExists(fs, path, FileKind::regular);
}

int directoryExists(FileSystem& fs, const std::string& path) {
    if (path == "/") {
        libraryErrorCode() = 0;
        return fs.kindOf(path) == FileKind::directory ? -1 : 0;
    }
    if (path.size() == 3 && path[1] == ':') {
        libraryErrorCode() = 0;
#if defined(_WIN32)
        // Drives are real there: a root answers as the drive does (no disk in it: 0).
        return fs.kindOf(path) == FileKind::directory ? -1 : 0;
#else
        return 0;
#endif
    }
    return entryExists(fs, path, FileKind::directory);
}

}  // namespace tolmir
