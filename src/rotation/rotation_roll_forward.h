#pragma once
// Finishing a committed rotation, from wherever it stopped: for each set of the journal
// in turn the .DAT file becomes .OLD (replacing an .OLD of an earlier run) and the .NEW
// file becomes .DAT. Every rename is atomic, so each set is always in one of three
// stages (not begun, .DAT moved, done) and the files present tell which.

#include <string>

#include "db/data_directory.h"
#include "rotation/rotation_journal.h"
#include "util/status.h"

namespace tolmir {

// Examines every set first; when the files are not what the journal says (a .NEW file
// that is not the recorded one, a set with neither the new .DAT nor its .NEW) nothing is
// touched and the answer is `refused`, with what each file is and how to restore the
// directory by hand. With `verify` false the .NEW files are taken to be the recorded
// ones (the rotation has just fingerprinted them).
//
// Then the renames, the directory synced and the journal removed and synced. A failure
// on the way keeps the journal, so that the next start finishes the work; the message
// says so and what state the directory is in.
Status rollForward(const DataDirectory& directory, const RotationJournal& journal, bool verify);

}  // namespace tolmir
