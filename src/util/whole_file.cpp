// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/whole_file.h"

#include <memory>

namespace tolmir {

Status readWholeFile(FileSystem& fs, const std::string& path, std::string* bytes,
                     std::size_t limit) {
    bytes->clear();
    std::unique_ptr<File> file;
    Status s = fs.openRead(path, &file);
    if (!s) return s;
    char block[16 * 1024];
    for (;;) {
        std::size_t got = 0;
        s = file->readAt(bytes->size(), block, sizeof block, &got);
        if (!s) break;
        bytes->append(block, got);
        if (got < sizeof block || bytes->size() > limit) break;
    }
    Status closed = file->close();
    return s ? closed : s;
}

}  // namespace tolmir
