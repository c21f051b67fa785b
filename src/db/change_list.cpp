// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/change_list.h"

#include <string>

#include "db/layout.h"

namespace tolmir {
Status openChangeList(const DataDirectory& directory, ChangeList* list) {
    list->close().ignoreFailure();  // an earlier list: this one is made afresh over it
    FileAccess access;
    Status s = directory.ownFileAccess(&access);
    if (s) s = directory.fs().create(directory.pathOf(changeListName), &list->file_, access);
    if (s) return s;
    // The user asked for a run on the database, not for this file: say what it is.
    return std::move(s).annotated(std::string(" (") + changeListName +
                                  " is the list of the run's changes, which tolmir keeps in " +
                                  directory.path() +
                                  " while it runs: it must be able to write there)");
}

Status ChangeList::readChange(std::int32_t r, ChangeRecord* change) {
    if (!file_) return Status::invalid("cannot read a change: the change list is not open");
    if (r < 1) return Status::invalid("cannot read change record " + std::to_string(r));
    const auto k = static_cast<std::size_t>(r - 1);
    if (k < known_.size() && known_[k]) {
        *change = written_[k];
        return Status::ok();
    }
    std::uint8_t record[layout::changeRecordSize];
    std::size_t got = 0;
    Status s = file_->readAt(static_cast<std::uint64_t>(r - 1) * layout::changeRecordSize, record,
                             sizeof record, &got);
    if (!s) return s;
    if (got < sizeof record)
        return Status::badData(file_->path() + " ends before its change record " +
                               std::to_string(r));
    change->subject = record[0] | (record[1] << 8);
    change->replacement = record[2] | (record[3] << 8);
    return Status::ok();
}

Status ChangeList::writeChange(std::int32_t r, const ChangeRecord& change) {
    const auto [subject, replacement] = change;
    if (!file_) return Status::invalid("cannot write a change: the change list is not open");
    if (r < 1 || subject < 0 || subject > 65535 || replacement < 0 || replacement > 65535)
        return Status::invalid("cannot write change record " + std::to_string(r) + " (" +
                               std::to_string(subject) + ", " + std::to_string(replacement) +
                               ") to " + file_->path());
    const std::uint8_t record[layout::changeRecordSize] = {
        static_cast<std::uint8_t>(subject % 256), static_cast<std::uint8_t>(subject / 256),
        static_cast<std::uint8_t>(replacement % 256), static_cast<std::uint8_t>(replacement / 256)};
    const auto k = static_cast<std::size_t>(r - 1);
    if (k >= known_.size()) {
        written_.resize(k + 1);
        known_.resize(k + 1, false);
    }
    // A failed write may have left part of the record: the file tells what it holds.
    known_[k] = false;
    Status s = file_->writeAt(static_cast<std::uint64_t>(r - 1) * layout::changeRecordSize, record,
                              sizeof record);
    if (!s) return s;
    written_[k] = change;
    known_[k] = true;
    return s;
}

Status ChangeList::close() {
    if (!file_) return Status::ok();
    Status s = file_->close();
    file_.reset();
    written_.clear();
    known_.clear();
    return s;
}

Status deleteChangeList(const DataDirectory& directory) {
    std::string path = directory.pathOf(changeListName);
    if (directory.fs().kindOf(path) != FileKind::regular) return Status::ok();
    return directory.fs().remove(path);
}

}  // namespace tolmir
