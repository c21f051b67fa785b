// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/close_run.h"

#include <memory>

#include "console/console.h"
#include "db/change_list.h"
#include "db/data_directory.h"

namespace tolmir {

Status closeRun(FileSystem& fs, const std::string& dataDirectory) {
    Status status;
    if (!dataDirectory.empty()) {
        std::unique_ptr<DirectoryLock> lock;
        if (fs.lockDirectory(dataDirectory, &lock)) {
            status = deleteChangeList(DataDirectory(fs, dataDirectory));
        }
    }
    setColours(7, 0);
    return status;
}

}  // namespace tolmir
