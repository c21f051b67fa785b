// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rotation that ends a complete run: for NAME2, INDIV2 and MARR2, the .DAT file
// becomes .OLD (replacing the .OLD of an earlier run) and the .NEW file becomes .DAT.
// NAME2.DAT, INDIV2.DAT and MARR2.DAT must always be one set, even across a crash, so
// the rotation is committed by a journal before the first rename (rotation/
// rotation_journal.h) and finished by whoever finds the journal next.
//
// How a run uses it:
//   std::vector<SourceFile> sources;
//   identifySources(fs, {data.pathOf("NAME2.DAT"), ...}, &sources);  // before reading them
//   ... write NAME2.NEW, INDIV2.NEW and MARR2.NEW into a NewDatabaseSet newSet ...
//   bool committed = false;
//   Status s = rotateFiles(newSet, sources, &committed);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "db/database_check.h"
#include "rotation/new_set.h"
#include "rotation/rotation_journal.h"
#include "rotation/source_content.h"
#include "util/status.h"

namespace tolmir {

// A file the new set was made from, as the run found it before reading it.
struct SourceFile {
    std::string path;
    bool exists = false;
    FileIdentity identity;
    // The sizes and CRC-32s of all the sources, summed beside the run (one for them all).
    std::shared_ptr<SourceContent> content;
};

// Records the identity of each file (a missing one as missing), so that the rotation
// can tell whether another program wrote to one while the run read and worked on it,
// and starts summing their content.
Status identifySources(FileSystem& fs, const std::vector<std::string>& paths,
                       std::vector<SourceFile>* sources);

// Before anything is written: the disk of `target` must have room for new files of about
// `bytes` (the size of the files they are made from) and the journal, the record and the
// change list beside them. Refused with the room needed and the room there is, naming the
// generations folder when there is one: the .OLD sets it keeps hold room that a run
// without them would get back.
Status checkRoomForNewFiles(const DataDirectory& target, std::uint64_t bytes);

// The files the new set was made from must be as identifySources found them: a program
// that wrote to one meanwhile (the host program ignores the lock) wrote something the new
// files do not hold. Refused, naming the file and how it changed, when one is not. With
// `content` the files are also read whole once more, and their sizes and CRC-32s must be
// what they were when the run began: a write through a shared mapping changes neither
// size nor times. A write in the moment between this check and the renames cannot be
// seen by any check.
enum class SourceCheck { identity, content };
Status checkSourcesUnchanged(FileSystem& fs, const std::vector<SourceFile>& sources,
                             SourceCheck check = SourceCheck::content);

// Before the commit point: the directory must hold one spelling of each of the system's
// files; the .NEW files are checked as a database (header counts against sizes, the name
// tree, every name field within the new name count), read back whole to fingerprint them,
// synced, and the directory synced; every rename to come must be one the system allows
// (FileSystem::checkRename). A failure up to here abandons the set, removing the .NEW
// files, and leaves the database as it was (*committed false). The rotation takes the set
// over: it either releases it to the journal at the commit point or abandons it.
//
// Then SIGINT, SIGTERM and SIGHUP are held off; one that was noted or is waiting by now
// ends the run unchanged, as above, and so does a source whose identity (device, inode,
// size, times) is not what identifySources found. Else the journal is written and synced
// (*committed true) and the renames follow (rollForward). When a rename fails they are
// undone: the .DAT files are the original ones again, the journal and the .NEW files
// removed, *committed false, and the status says so and why. Only when the undo fails
// too is the journal kept (*committed true): the next start finishes the replacement. A
// .DAT file that is missing (a first run into an empty output directory) just gets no
// .OLD.
//
// The set's own files (NewDatabaseSet::writeOwnFile) are part of the commit: their
// pending names are in the journal, and each replaces its file once the three sets are
// done, those replaced whole (the record) before those appended to (the report); an undo
// puts one already in place back under its pending name and removes them with the .NEW
// files.
//
// With NewFiles::copiesOfOld (a restore) the journal says so, and an undo puts each .NEW
// whose .OLD a rename replaced back as that .OLD instead of removing it: no failure
// loses the .OLD set either (rollForward). NewFiles::copiesOfRecordedOld is the same for
// copies of a set that TOLMIR.FPR vouches for (rotation/old_set_record.h): they are the
// files a run kept, whatever their check says, and are not checked as a database.
//
// When every set has a .DAT, the rotation keeps a whole set as .OLD, and records it
// (TOLMIR.FPR): written before the commit point as one of the set's own files.
//
// Except for copies of the .OLD set, an .OLD set that the renames would replace is kept
// as the next earlier generation (rotation/generations.h): moved, with its record, into
// TOLMIR.BAK as part of the rotation, and moved back by an undo. Once the rotation has
// committed and its renames are done, generations beyond the newest five are removed.
// NewFiles::copiesOfGeneration (and copiesOfRecordedGeneration, vouched for by the
// generation's record) are copies of an earlier generation (tolmir --restore
// --generation N): the rotation is that of a run.
enum class NewFiles {
    made,
    copiesOfOld,
    copiesOfRecordedOld,
    copiesOfGeneration,
    copiesOfRecordedGeneration
};
Status rotateFiles(NewDatabaseSet& newSet, const std::vector<SourceFile>& sources, bool* committed,
                   NewFiles newFiles = NewFiles::made);

// With what the set knows of the files it wrote (NewDatabaseSet::written): a fingerprint
// summed as a file was written is taken as it is (the file is not read back), and the
// record files are checked from what their writers saw.
Status rotateFiles(NewDatabaseSet& newSet, const std::vector<SourceFile>& sources,
                   const WrittenSet& written, bool* committed, NewFiles kind = NewFiles::made);

}  // namespace tolmir
