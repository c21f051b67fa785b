#pragma once
// The rotation that ends a complete run: for NAME2, INDIV2 and MARR2, the .DAT file
// becomes .OLD (replacing the .OLD of an earlier run) and the .NEW file becomes .DAT.
// NAME2.DAT, INDIV2.DAT and MARR2.DAT must always be one set, even across a crash, so
// the rotation is committed by a journal before the first rename (rotation/
// rotation_journal.h) and finished by whoever finds the journal next.

#include "db/data_directory.h"
#include "rotation/new_set.h"
#include "util/status.h"

namespace tolmir {

// The rotation takes the set over: it either commits it (and releases it to the journal)
// or abandons it. Before the commit point: the .NEW files are checked as a database (header counts
// against sizes, the name tree, every name field within the new name count), read back
// whole to fingerprint them, synced, and the directory synced. A failure up to here
// abandons the set, removing the .NEW files, and leaves the database as it was (*committed false).
//
// Then SIGINT, SIGTERM and SIGHUP are held off; one that was noted or is waiting by now
// ends the run unchanged, as above. Else the journal is written and synced
// (*committed true) and the renames follow (rollForward). A failure after the commit
// point keeps the journal: the next start finishes the renames. A .DAT file that is
// missing (a first run into an empty output directory) just gets no .OLD.
Status rotateFiles(NewDatabaseSet& newFiles, bool* committed);

}  // namespace tolmir
