// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/new_set.h"

#include <string_view>

#include "rotation/rotation_journal.h"
#include "util/crc32.h"
#include "util/letter_case.h"
#include "util/synced_file.h"
#include "util/whole_file.h"

namespace tolmir {

NewDatabaseSet::NewDatabaseSet(const DataDirectory& target) : target_(target) {}

NewDatabaseSet::NewDatabaseSet(const DataDirectory& target, bool adopted)
    : target_(target), adopted_(adopted) {}

NewDatabaseSet NewDatabaseSet::existing(const DataDirectory& target) {
    return NewDatabaseSet(target, true);
}

Status NewDatabaseSet::accessFor(const char* base, FileAccess* access) const {
    for (std::size_t i = 0; accessKnown_ && i < rotatedBases.size(); ++i)
        if (std::string_view(rotatedBases[i]) == base) {
            *access = access_[i];
            return Status::ok();
        }
    return target_.fs().accessOf(target_.pathOf(datNameOf(base)), access);
}

Status NewDatabaseSet::lookUpAccess() {
    for (std::size_t i = 0; i < rotatedBases.size(); ++i) {
        Status s = target_.fs().accessOf(target_.pathOf(datNameOf(rotatedBases[i])), &access_[i]);
        if (!s) return s;
    }
    accessKnown_ = true;
    return Status::ok();
}

WrittenSet NewDatabaseSet::written(const WrittenRecordFile (&seen)[2]) const {
    WrittenSet set;
    FileFingerprint names;
    if (names_.contentSum(&names.size, &names.crc)) set.fingerprints[0] = names;
    for (int k = 0; k < 2; ++k) {
        FileFingerprint sum;
        set.recordFiles[k] = seen[k];
        // The size is the one the file was given, for the check of its length.
        if (records_[k].contentSum(&sum.size, &sum.crc)) {
            set.fingerprints[k + 1] = sum;
            set.recordFiles[k].size = sum.size;
        } else {
            set.recordFiles[k].count = -1;
        }
    }
    return set;
}

Status NewDatabaseSet::finish() {
    for (RecordFileWriter& writer : records_) {
        Status s = writer.finish();
        if (s) continue;
        Status removed = abandon();
        if (!removed) return std::move(s).annotated("; " + removed.message());
        return s;
    }
    return Status::ok();
}

Status NewDatabaseSet::writeOwnFile(const OwnFileNames& names, const std::string& bytes,
                                    OwnFileWrite how) {
    FileSystem& fs = target_.fs();
    WrittenOwnFile written;
    const std::string path = target_.pathOf(names.name);
    int error = 0;
    const FileKind kind = fs.kindOf(path, &error);
    if (error != 0) return fileFailure("examine", path, error);
    if (kind != FileKind::missing && kind != FileKind::regular) return notRegularFile(path, kind);
    // A new file takes the letter case of the set's, as the rotation's .OLD files do.
    written.name = fileNameOf(path);
    if (kind == FileKind::missing && isAllSmall(fileNameOf(pathOf(nameBase))))
        written.name = smalls(names.name);
    written.pending = isAllSmall(written.name) ? smalls(names.pending) : names.pending;
    std::string text;
    if (how == OwnFileWrite::append && kind == FileKind::regular) {
        Status s = readWholeFile(fs, path, &text, std::size_t{1} << 30);
        if (!s) return s;
    }
    text += bytes;
    const std::string pendingPath = target_.path() + written.pending;
    // A report of the family's private database is no less private than the database.
    FileAccess access;
    Status s =
        kind == FileKind::regular ? fs.accessOf(path, &access) : target_.ownFileAccess(&access);
    if (!s) return s;
    // Owned before its creation: a failure from here removes it with the set. The
    // pending name is itself the temporary that the rotation's renames make final.
    written.appended = how == OwnFileWrite::append;
    own_.push_back(written);
    s = writeFileSynced(fs, pendingPath, text, access);
    if (!s) return s;
    own_.back().size = text.size();
    own_.back().crc = crc32(0, text.data(), text.size());
    return Status::ok();
}

Status NewDatabaseSet::abandon() {
    if (!owned_) return Status::ok();
    owned_ = false;
    FileSystem& fs = target_.fs();
    Status first;
    const auto removeNamed = [&](const std::string& path) {
        Status s = fs.remove(path);
        if (first && !s && s.code() != Status::Code::notFound) first = s;
    };
    for (const WrittenOwnFile& own : own_) removeNamed(target_.path() + own.pending);
    if (adopted_) {
        for (const char* base : rotatedBases) removeNamed(pathOf(base));
        return first;
    }
    // An unfinished file goes with its writer; a finished one is removed by name, and only
    // that removal can leave a file that looks whole behind.
    const auto remove = [&](auto& writer) {
        if (!writer.isFinished()) {
            writer.abandon();
            return;
        }
        removeNamed(writer.path());
    };
    remove(names_);
    for (RecordFileWriter& writer : records_) remove(writer);
    return first;
}

Status removeLeftoverNewFiles(const DataDirectory& directory, std::vector<std::string>* removed) {
    FileSystem& fs = directory.fs();
    std::vector<std::string> pending;
    for (const char* base : rotatedBases) pending.push_back(newNameOf(base));
    for (const OwnFileNames& own : ownFiles) pending.push_back(own.pending);
    for (const std::string& name : pending) {
        std::string path;
        bool exists = false;
        Status s = directory.findPath(name, &path);
        if (s) s = regularFileAt(fs, path, &exists);
        if (s && !exists) continue;
        if (s) s = fs.remove(path);
        if (!s) return s;
        removed->push_back(fileNameOf(path));
    }
    return Status::ok();
}

}  // namespace tolmir
