// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/nameless_file.h"

#include "db/record_count.h"

namespace tolmir::cli {

Status refuseNamelessFile(const std::string& path, std::int32_t count) {
    if (count != 0) return Status::ok();
    return Status::badData(path +
                           " counts no names: the count in its header is 0 or is not a number, "
                           "so there is nothing to work on; the header may be damaged");
}

Status refuseNamelessFile(FileSystem& fs, const std::string& path) {
    std::int32_t count = -1;
    if (!readRecordCount(fs, path, &count)) return Status::ok();
    return refuseNamelessFile(path, count);
}

}  // namespace tolmir::cli
