// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finishing a committed rotation, from wherever it stopped: for each set of the journal
// in turn the .DAT file becomes .OLD (replacing an .OLD of an earlier run) and the .NEW
// file becomes .DAT, by the exact names the journal records. Every rename is atomic, so
// each set is always in one of three stages (not begun, .DAT moved, done) and the files
// present tell which.

#include <string>

#include "db/data_directory.h"
#include "rotation/rotation_journal.h"
#include "util/status.h"

namespace tolmir {

// Where a roll-forward left the database.
enum class RollForwardEnd {
    replaced,   // the new files are the database; a failure after (the journal's removal)
                // is in the status
    undone,     // a rename failed, and every rename made was undone: the .DAT files are the
                // original ones, the journal and the .NEW files are removed
    discarded,  // the journal described renames none of which was made, and the new files
                // are gone (a run that failed to write the journal whole and could not remove
                // it): the journal was removed, the files are as they were
    kept,       // nothing was touched (files that do not fit the journal, a file that cannot
                // be examined), or the undo failed too: the journal is kept for the next
                // start, and the status says what each file is
};

// Examines every set first; when the files are not what the journal says (a .NEW file
// that is not the recorded one, a set with neither the new .DAT nor its .NEW, another
// spelling of one of the recorded names beside it) nothing is touched and the answer is
// `refused`, with what each file is and how to restore the directory by hand. But when no
// set has its .NEW file and each .DAT is not the recorded new file, and nothing was kept
// in the generations folder, no rename of the journal was made (each stage of a set has
// one or the other): the journal describes nothing that happened and is removed, *end
// `discarded`. With
// `verify` false the .NEW files are taken to be the recorded ones (the rotation has just
// fingerprinted them).
//
// Then the renames, the directory synced and the journal removed and synced. When a
// rename fails, the sets are taken back to where they began, in reverse, so that the
// three .DAT files are one set again: the old one. When the journal says the .NEW files
// are copies of the .OLD set, each .NEW whose .OLD a rename replaced is then put back as
// that .OLD (its fingerprint checked), so that the .OLD set is whole again too; and a
// journal found with such a copy already back (a crash during that undo) has the undo
// finished rather than the replacement: the answer is then ok, and *end `undone`.
Status rollForward(const DataDirectory& directory, const RotationJournal& journal, bool verify,
                   RollForwardEnd* end);

}  // namespace tolmir
