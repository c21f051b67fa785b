// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Going back to the set an earlier run kept: the .OLD files become the database again and
// the present .DAT files become the .OLD set, so that doing it twice returns to where it
// began. It is the run's own rotation (rotateFiles), with copies of the .OLD files as the
// .NEW files: a crash at any moment leaves one whole set after the next start.

#include <functional>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "rotation/new_set.h"
#include "util/status.h"

namespace tolmir {

// Before anything is written, with the directory locked: NAME2, INDIV2 and MARR2 must each
// have a .DAT and an .OLD file, plain files (no link, FIFO or directory), six distinct
// files (no hard link of one to another), and the .OLD set must be the one the last run
// kept: with its record (TOLMIR.FPR, rotation/old_set_record.h), each .OLD file has the
// size and CRC-32 it records, whatever the check of `--check` says of the set (*notes
// then gets what the check says of the restored set, when it fails); without a record (a
// set kept by an older version), the set must pass that check. A damaged record is
// refused. A refusal names the file and the problem, and nothing is changed. A rotation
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
                     std::vector<std::string>* notes, const AlongsideCopies& alongside = {});

// The same for generation `number` of TOLMIR.BAK (rotation/generations.h), judged by its
// record TOLMIR.N (or its check, without one): copies of its files become the database in
// a rotation of a run's kind, so that the .OLD set becomes the newest generation and the
// present files the .OLD set; generation `number` stays where it is. Nothing is lost by
// restoring.
Status restoreGeneration(const DataDirectory& directory, int number, bool* committed,
                         std::vector<std::string>* notes, const AlongsideCopies& alongside = {});

}  // namespace tolmir
