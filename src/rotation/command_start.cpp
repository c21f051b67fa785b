// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/command_start.h"

#include "db/system_files.h"
#include "rotation/rotation_recovery.h"

namespace tolmir {

Status recoverAtStart(const DataDirectory& directory, std::vector<std::string>* done) {
    Status s = checkSystemFilesAreRegular(directory);
    return s ? recoverInterruptedRotation(directory, done) : s;
}

Status recoverAtStart(FileSystem& fs, const std::string& path, std::vector<std::string>* done,
                      bool* isDirectory) {
    int error = 0;
    const bool directory = fs.kindOf(path, &error) == FileKind::directory;
    if (isDirectory != nullptr) *isDirectory = directory && error == 0;
    if (error != 0) return fileFailure("examine", path, error);
    if (!directory) return Status::ok();
    return recoverAtStart(DataDirectory(fs, path), done);
}

}  // namespace tolmir
