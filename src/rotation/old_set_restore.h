#pragma once
// Going back to the set an earlier run kept: the .OLD files become the database again and
// the present .DAT files become the .OLD set, so that doing it twice returns to where it
// began. It is the run's own rotation (rotateFiles), with copies of the .OLD files as the
// .NEW files: a crash at any moment leaves one whole set after the next start.

#include <functional>

#include "db/data_directory.h"
#include "rotation/new_set.h"
#include "util/status.h"

namespace tolmir {

// Before anything is written, with the directory locked: NAME2, INDIV2 and MARR2 must each
// have a .DAT and an .OLD file, plain files (no link, FIFO or directory), six distinct
// files (no hard link of one to another), and the .OLD set must pass the check of
// `--check`. A refusal names the file and the problem, and nothing is changed. A rotation
// an earlier run left unfinished must have been recovered first (rotation_recovery.h).
//
// Then each .OLD is copied to its .NEW and rotateFiles replaces the set, with its
// guarantees and its *committed; the six files are its sources, so that one that another
// program changes meanwhile ends the restore with nothing replaced. The copies are
// rotated as NewFiles::copiesOfOld: a rename that fails after the commit point is undone
// by the rotation, which leaves the present set as the database and puts the copies back
// as the .OLD files its renames had replaced, so that both sets are whole as before.
//
// `alongside` (when given) is called with the set of copies, whole, before the rotation:
// the files of the system's own that the restore replaces too are written through it
// (NewDatabaseSet::writeOwnFile). Its failure ends the restore with nothing replaced.
using AlongsideCopies = std::function<Status(NewDatabaseSet& copies)>;
Status restoreOldSet(const DataDirectory& directory, bool* committed,
                     const AlongsideCopies& alongside = {});

}  // namespace tolmir
