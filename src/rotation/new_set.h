// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The new files of a run (NAME2.NEW, INDIV2.NEW and MARR2.NEW in the target directory),
// owned as one set from their creation to the commit of the rotation. They are written
// through the set's writers, synced by finish() and handed to rotateFiles, which either
// commits them or removes them. A set that goes without being released removes every
// file it holds, so no failure, stop or early end of a run leaves part of a new database
// behind, and no phase has to remember who removes what.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "db/database_check.h"
#include "db/file_names.h"
#include "db/name_file_writer.h"
#include "db/record_fields.h"
#include "db/record_file_writer.h"
#include "rotation/rotation_journal.h"
#include "util/status.h"

namespace tolmir {

// What a run knows of the .NEW files it has just written and synced, in the order of
// rotatedBases.
struct WrittenSet {
    std::optional<FileFingerprint> fingerprints[3];
    WrittenRecordFile recordFiles[2];  // INDIV2.NEW, MARR2.NEW
};

class NewDatabaseSet {
  public:
    // A set with nothing written yet.
    explicit NewDatabaseSet(const DataDirectory& target);
    // A set of three .NEW files that are there already, written before the set was made.
    static NewDatabaseSet existing(const DataDirectory& target);
    // The last resort: every path that ends with the set unreleased abandons it itself.
    ~NewDatabaseSet() { abandon().ignoreFailure(); }
    NewDatabaseSet(const NewDatabaseSet&) = delete;
    NewDatabaseSet& operator=(const NewDatabaseSet&) = delete;

    const DataDirectory& directory() const { return target_; }
    // The path of BASE.NEW in the target directory ("NAME2" -> ".../NAME2.NEW").
    std::string pathOf(const char* base) const { return target_.pathOf(newNameOf(base)); }

    // A file of the system's own (db/file_names.h, ownFiles) that the rotation replaces
    // with the database: `bytes` are written under its pending name and synced, and are
    // what the file holds once the set is the database; abandoned with the set. With
    // `append`, the bytes follow what the file holds now (none when there is no file).
    enum class OwnFileWrite { replace, append };
    Status writeOwnFile(const OwnFileNames& names, const std::string& bytes, OwnFileWrite how);
    // The own files written so far, by their exact names in the directory.
    struct WrittenOwnFile {
        std::string name, pending;  // plain names
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        bool appended = false;  // written with OwnFileWrite::append
    };
    const std::vector<WrittenOwnFile>& ownFiles() const { return own_; }

    // The access BASE.NEW is created with: that of the BASE.DAT it is to replace in the
    // target directory, so that a private or a group's database stays so; unknown (the
    // umask's) when there is none. As lookUpAccess found it, once it ran.
    Status accessFor(const char* base, FileAccess* access) const;
    // Looks up the access of the three now, on this thread: a file written later on
    // another thread then needs no look at the directory, whose failure would be met
    // there in a different order from one run to the next.
    Status lookUpAccess();

    RecordFileWriter& recordWriter(RecordKind kind) {
        return records_[kind == RecordKind::individual ? 0 : 1];
    }
    NameFileWriter& nameWriter() { return names_; }

    // The files as their writers summed them, and the record files as the rewrite tallied
    // them (`seen`, INDIV2 then MARR2), with the sizes they were given: what the rotation
    // need not read back. A file not written front to back has no fingerprint, and its
    // records are counted from the file.
    WrittenSet written(const WrittenRecordFile (&seen)[2]) const;

    // Syncs the record files, which were left complete but unsynced so that the disk
    // took them in while the names were rebuilt (the name file syncs itself). On failure
    // the whole set is abandoned.
    Status finish();
    // Removes every file of the set; does nothing once released or abandoned. Answers the
    // first removal that failed, for a message that must not say the files are gone.
    Status abandon();
    // The files stay where they are and are no longer the set's: the rotation's journal
    // owns them once it is committed.
    void release() { owned_ = false; }

  private:
    NewDatabaseSet(const DataDirectory& target, bool adopted);

    DataDirectory target_;
    NameFileWriter names_;
    RecordFileWriter records_[2];
    bool adopted_ = false;  // made by existing(): the files are known by name only
    bool owned_ = true;
    std::vector<WrittenOwnFile> own_;
    bool accessKnown_ = false;
    FileAccess access_[rotatedBases.size()];
};

// Removes the .NEW files of the three database files that are in `directory`, and the
// files of tolmir's own under a pending name, as a run that did not finish left them;
// *removed gets their names.
Status removeLeftoverNewFiles(const DataDirectory& directory, std::vector<std::string>* removed);

}  // namespace tolmir
