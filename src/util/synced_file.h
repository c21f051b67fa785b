// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small file written whole and made durable (a suggestion, a report's copy, a file put
// back, the journal). Written in place, a crash or a full disk could leave the old file
// gone and the new one short; through a temporary beside it, the file at its name is at
// every moment either the old one or the new one, whole.

#include <string>
#include <string_view>

#include "util/file_system.h"

namespace tolmir {

// The bytes are written and synced under a temporary name beside `path`, which takes the
// file's name by a rename once they are safe; the directory is synced last, so that the
// new name lasts too. A temporary that never took the name is removed with the object.
// For a writer that must do more between the two (the suggestion waits for its output).
//
// A failure of a step on the temporary is named under `path`, "cannot sync /d/NOTES:
// <reason>", since the temporary is the program's business; failures that carry no
// system error (a stop) come as they are.
class PendingWholeFile {
  public:
    PendingWholeFile(FileSystem& fs, std::string path);
    ~PendingWholeFile();
    PendingWholeFile(const PendingWholeFile&) = delete;
    PendingWholeFile& operator=(const PendingWholeFile&) = delete;

    // Creates the temporary with `access` (as FileSystem::create gives it), writes
    // `bytes` and syncs them. Refused, naming both, when something is at the temporary's
    // name already: it is nobody's to replace.
    Status write(std::string_view bytes, const FileAccess& access = FileAccess());
    // The temporary takes the file's name (replacing the old file), then the directory is
    // synced. After a failed sync of the directory the new file is there all the same.
    Status commit();

    const std::string& temporaryPath() const { return temporary_; }

  private:
    FileSystem& fs_;
    std::string path_, temporary_;
    bool written_ = false, committed_ = false;
};

// Both steps at once: `path` holds `bytes`, durably, or is as it was.
Status writeWholeFileSynced(FileSystem& fs, const std::string& path, std::string_view bytes,
                            const FileAccess& access = FileAccess());

// The steps on the file itself without the temporary: created afresh with `access`,
// written, synced and closed, the first failure answered as the file layer words it. Only
// for a file whose name is itself a temporary one that a later rename makes final, or
// whose reader tells a torn one from a whole one (the journal).
Status writeFileSynced(FileSystem& fs, const std::string& path, std::string_view bytes,
                       const FileAccess& access = FileAccess());

}  // namespace tolmir
