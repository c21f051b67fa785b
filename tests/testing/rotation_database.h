// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One small generated database for the tests of the file rotation, with .OLD files of an
// earlier run and an EDITS file, and the two states the rotation may leave: the files as
// they were, or the new set with the originals under .OLD; and for --restore after that
// run, the new set or the restored one (the originals back, the new files under .OLD).
// Made once per test program: tolmir-gen writes the database, a clean in-process
// --apply --in-place gives the new set.

#include <map>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace tolmir::testing {

// Plain name -> bytes.
using FileMap = std::map<std::string, std::string>;

struct RotationDatabase {
    FileMap files;        // every file of the data directory before the run
    FileMap oldSet;       // NAME2, INDIV2, MARR2 .DAT and .OLD before the run
    FileMap newSet;       // the same after a complete run
    FileMap afterRun;     // every file of the data directory after that run
    FileMap restoredSet;  // newSet with each .DAT and its .OLD swapped
    // A second run after the first (EDITS deleting the first name): oldSet's .DAT files
    // are generation 2 of TOLMIR.BAK then (generation 1 the .OLD files of before the
    // first run), and --restore --generation 2 after it gives generationSet: oldSet's
    // .DAT files again, the second run's as .OLD, the first run's as generation 3.
    FileMap afterSecondRun, secondSet, generationSet;
    std::string edits;  // the EDITS file's path (outside every data directory)

    // Writes the database as it was before the run into `dir`.
    void copyInto(const std::string& dir) const;
    // Writes the directory as the run left it into `dir`.
    void copyRunInto(const std::string& dir) const;
    // "old", "new", "restored" (after a --restore of the new set), "undone" (the .DAT
    // files are the old ones and each .OLD is the one of the earlier run or missing, as an
    // undone rotation leaves them: the rename it undid had replaced it), or what the
    // directory holds instead. An undone --restore leaves "new": both of its sets whole.
    // "second" and "generation" for the two sets above. A record of the .OLD set
    // (TOLMIR.FPR) that does not describe the .OLD and .DAT files there makes it
    // "record: " and what differs; the .OLD files of the earlier run missing both as .OLD
    // and in TOLMIR.BAK, "lost the earlier" and the file.
    // A change report (TOLMIR.RPT) that does not tell of the set found makes the answer
    // say so: the run's section is there exactly when its set is the database.
    // With `withReport` false the report is not looked at.
    std::string whichSet(const std::string& dir, bool withReport = true) const;
};

const RotationDatabase& rotationDatabase();

// A command that replaces the database by a rotation, for the loops that stop it at every
// point: the directory it starts from and the two sets it may leave.
struct RotatingCommand {
    const char* name;
    FileMap start;                  // the directory before the command
    std::vector<std::string> args;  // without the directory
    const char* before;             // the set before the command, as whichSet names it
    const char* after;              // the set after it
    const char* undone;             // what a rotation undone after a failed rename leaves
    // The arguments with `dir` as the data directory.
    std::vector<std::string> argsFor(const std::string& dir) const;
};
// `--apply EDITS --in-place` over the database, and `--restore` after that run.
RotatingCommand inPlaceRun();
RotatingCommand restoreAfterRun();
// `--restore --generation 2` after the second run.
RotatingCommand restoreGenerationAfterTwoRuns();
// Writes into `dir` what a rotation of the database leaves when it stops after its first
// `renames` renames (0 to 6, in their order: NAME2.DAT to NAME2.OLD, NAME2.NEW to
// NAME2.DAT, then INDIV2's two, then MARR2's): the .NEW files of the new set not yet
// renamed, and the journal, whole, or with `torn` cut off half way. With `lowerCase`
// every file's name is in small letters, as on a disk copied from an old machine, and the
// journal records those names.
void writeRotationStage(const RotationDatabase& db, const std::string& dir, int renames,
                        bool torn = false, bool lowerCase = false);

// Empty when `dir` has no TOLMIR.FPR or one that describes its .OLD and .DAT files
// exactly, else what is wrong.
std::string recordProblem(const std::string& dir);

// The plain names of what a run must not leave behind once recovery ran: .NEW files, the
// pending own files (TOLMIRRP.NEW, TOLMIRFP.NEW) and the journal, in any letter case. Empty when
// there are none.
std::string leftovers(const std::string& dir);

// Every file of a directory, plain name -> bytes, and those of its folders one level down
// (the earlier generations) as "FOLDER/NAME", each folder itself as "FOLDER/" (empty); the
// change report (in any letter case) as reportWithoutTimeAndPlace gives it.
FileMap readFiles(const std::string& dir);
// A change report with the time of each section and the directories it names left out:
// they differ from one run of the same actions to the next.
std::string reportWithoutTimeAndPlace(const std::string& report);
void writeFiles(const std::string& dir, const FileMap& files);

}  // namespace tolmir::testing
