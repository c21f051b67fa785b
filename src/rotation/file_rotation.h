#pragma once
// The rotation that ends a complete run: for NAME2, INDIV2 and MARR2, the .DAT file
// becomes .OLD (replacing the .OLD of an earlier run) and the .NEW file becomes .DAT.
// NAME2.DAT, INDIV2.DAT and MARR2.DAT must always be one set, even across a crash, so
// the rotation is committed by a journal before the first rename (pipeline/
// rotation_journal.h) and finished by whoever finds the journal next.

#include <optional>

#include "db/data_directory.h"
#include "db/database_check.h"
#include "rotation/rotation_journal.h"
#include "util/status.h"

namespace tolmir {

// Before the commit point: the .NEW files are checked as a database (header counts
// against sizes, the name tree, every name field within the new name count), read back
// whole to fingerprint them, synced, and the directory synced. A failure up to here
// removes the .NEW files and leaves the database as it was (*committed false).
//
// Then SIGINT, SIGTERM and SIGHUP are held off; one that was noted or is waiting by now
// ends the run unchanged, as above. Else the journal is written and synced
// (*committed true) and the renames follow (rollForward). A failure after the commit
// point keeps the journal: the next start finishes the renames. A .DAT file that is
// missing (a first run into an empty output directory) just gets no .OLD.
Status rotateFiles(const DataDirectory& directory, bool* committed);

// What the run knows of the .NEW files it has just written and synced, in the order of
// rotatedBases: a fingerprint summed as a file was written is taken as it is (the file is
// not read back), and the record files are checked from what their writers saw.
struct WrittenSet {
    std::optional<FileFingerprint> fingerprints[3];
    WrittenRecordFile recordFiles[2];  // INDIV2.NEW, MARR2.NEW
};
Status rotateFiles(const DataDirectory& directory, const WrittenSet& written, bool* committed);

}  // namespace tolmir
