// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every start does first, before it reads a database file: finish or discard a file
// rotation that an earlier run left behind (killed, a power cut, a failed rename).

#include <string>
#include <vector>

#include "db/data_directory.h"
#include "util/status.h"

namespace tolmir {

// First of all, a directory that holds two spellings of one of the system's files is
// refused, naming both, with nothing read or written (refuseSecondSpellings).
//
// With a whole journal the rotation was committed: it is finished (rollForward) when the
// files are what the journal records, and nothing is touched when they are not (the
// answer then says what each file is and how to restore the directory by hand). When a
// rename fails on the way, the renames are undone and the journal removed: the answer is
// a failure saying so, and the .DAT files are the original set. A torn journal means
// nothing was committed, but only when the files agree (every .NEW file there, no .DAT
// gone to .OLD): then the journal and the .NEW files are removed; else nothing is touched
// and the answer says what each file is. Without a journal, .NEW files are what a run
// that did not finish left, and are removed.
//
// *done gets one line for each thing done, for the user; it stays empty when there was
// nothing to do. While another run holds the directory nothing is touched: that is fine
// unless a journal is there, which means that run is replacing the files right now.
Status recoverInterruptedRotation(const DataDirectory& directory, std::vector<std::string>* done);

}  // namespace tolmir
