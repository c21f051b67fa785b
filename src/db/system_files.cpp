// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/system_files.h"

#include <vector>

namespace tolmir {
Status checkSystemFilesAreRegular(const DataDirectory& directory) {
    FileSystem& fs = directory.fs();
    std::vector<DirectoryEntry> entries;
    // A directory that cannot be listed cannot be vouched for: the run ends here rather
    // than go on without the check.
    Status listed = fs.listDirectory(directory.path(), &entries);
    if (!listed) return listed;
    for (const DirectoryEntry& entry : entries) {
        if (!isSystemFileName(entry.name)) continue;
        const std::string path = directory.path() + entry.name;
        int error = 0;
        const FileKind kind = fs.entryKindOf(path, &error);
        if (error != 0) return fileFailure("examine", path, error);
        // A directory under such a name is never opened as one of the files (the lookup
        // passes over it), so it is left to what would use the file.
        if (kind != FileKind::regular && kind != FileKind::missing && kind != FileKind::directory)
            return notRegularFile(path, kind);
    }
    return Status::ok();
}

}  // namespace tolmir
