// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data directory and the files of the system in it. Plain file names are found
// without regard to case, since databases copied from old disks often arrive in lower
// case; a file the system creates takes the case of the NAME2.DAT it found.

#include <string>
#include <string_view>
#include <vector>

#include "db/file_names.h"
#include "util/file_system.h"

namespace tolmir {

class DataDirectory {
  public:
    // `path` ends in "/".
    DataDirectory(FileSystem& fs, std::string path);

    // The full path of a plain name such as "NAME2.DAT": the entry of the directory that
    // matches it without regard to case, or, when there is none, the name in the case
    // the system creates files in.
    std::string pathOf(std::string_view plainName) const;
    // The same, but a directory that cannot be listed is a failure rather than a guess:
    // for recovery, which decides by what it finds what to rename or remove.
    Status findPath(std::string_view plainName, std::string* path) const;

    // The access the system's own files (TOLMIR.DCT, CHANGES.LST, TOLMIR.JNL) are created
    // with here: no wider than the database, that of its NAME2.DAT; unknown (the umask's)
    // when there is none.
    Status ownFileAccess(FileAccess* access) const {
        return fs_->accessOf(pathOf(nameFileName), access);
    }

    FileSystem& fs() const { return *fs_; }
    const std::string& path() const { return path_; }

  private:
    std::string pathIn(const std::vector<DirectoryEntry>& entries,
                       std::string_view plainName) const;

    FileSystem* fs_;
    std::string path_;
};

// The files of a listing whose names are `plainName` without regard to case, the one
// the system takes first: an exact match, then the others in byte order, so that the
// choice does not depend on the order the system lists a directory in when a
// case-sensitive disk holds two spellings.
std::vector<const DirectoryEntry*> matchingEntries(const std::vector<DirectoryEntry>& entries,
                                                   std::string_view plainName);

// Refused when the directory holds two spellings of one of the system's files (NAME2.DAT
// and name2.dat, say), naming both: a disk that tells case apart keeps them as two files,
// and which one the system, or the host program, would take is anybody's guess. A failure
// to list the directory is answered as it is.
Status refuseSecondSpellings(const DataDirectory& directory);

// The last part of a path: "NAME2.DAT" of "/data/NAME2.DAT".
std::string fileNameOf(const std::string& path);

}  // namespace tolmir
