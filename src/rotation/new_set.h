#pragma once
// The new files of a run (NAME2.NEW, INDIV2.NEW and MARR2.NEW in the target directory),
// owned as one set from their creation to the commit of the rotation. They are written
// through the set's writers, synced by finish() and handed to rotateFiles, which either
// commits them or removes them. A set that goes without being released removes every
// file it holds, so no failure, stop or early end of a run leaves part of a new database
// behind, and no phase has to remember who removes what.

#include <string>
#include <vector>

#include "db/data_directory.h"
#include "db/name_file_writer.h"
#include "db/record_fields.h"
#include "db/record_file_writer.h"
#include "util/status.h"

namespace tolmir {

class NewDatabaseSet {
  public:
    // A set with nothing written yet.
    explicit NewDatabaseSet(const DataDirectory& target);
    // A set of three .NEW files that are there already, written before the set was made.
    static NewDatabaseSet existing(const DataDirectory& target);
    ~NewDatabaseSet() { abandon(); }
    NewDatabaseSet(const NewDatabaseSet&) = delete;
    NewDatabaseSet& operator=(const NewDatabaseSet&) = delete;

    const DataDirectory& directory() const { return target_; }
    // The path of BASE.NEW in the target directory ("NAME2" -> ".../NAME2.NEW").
    std::string pathOf(const char* base) const { return target_.pathOf(newNameOf(base)); }

    RecordFileWriter& recordWriter(RecordKind kind) {
        return records_[kind == RecordKind::individual ? 0 : 1];
    }
    NameFileWriter& nameWriter() { return names_; }

    // A file of tolmir's own, written and synced under `pending` (one of
    // pendingOwnFileNames) in the target directory, that the rotation puts in place as
    // `final` after the database files, or removes with them: it then changes with the set,
    // even across a crash. The set owns it from here on.
    struct OwnFile {
        std::string pending, final;  // plain names
    };
    void addOwnFile(const std::string& pending, const std::string& final) {
        ownFiles_.push_back({pending, final});
    }
    const std::vector<OwnFile>& ownFiles() const { return ownFiles_; }

    // Syncs the record files, which were left complete but unsynced so that the disk
    // took them in while the names were rebuilt (the name file syncs itself). On failure
    // the whole set is abandoned.
    Status finish();
    // Removes every file of the set; does nothing once released or abandoned.
    void abandon();
    // The files stay where they are and are no longer the set's: the rotation's journal
    // owns them once it is committed.
    void release() { owned_ = false; }

  private:
    NewDatabaseSet(const DataDirectory& target, bool adopted);
    // abandon(), answering the first removal of a finished file that failed.
    Status removeFiles();

    DataDirectory target_;
    NameFileWriter names_;
    RecordFileWriter records_[2];
    std::vector<OwnFile> ownFiles_;
    bool adopted_ = false;  // made by existing(): the files are known by name only
    bool owned_ = true;
};

// Removes the .NEW files of the three database files that are in `directory`, and the
// files of tolmir's own under a pending name, as a run that did not finish left them;
// *removed gets their names.
Status removeLeftoverNewFiles(const DataDirectory& directory, std::vector<std::string>* removed);

}  // namespace tolmir
