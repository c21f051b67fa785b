// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TOLMIR.FPR, the record of the set a rotation kept as .OLD: the size and CRC-32 of each
// .OLD file and of each .DAT file the rotation put in its place. --restore goes back to
// exactly the set it records, and to no mix of files of several runs. It is written
// under TOLMIRFP.NEW and renamed by the rotation like its .NEW files (rotation_journal.h):
// the record and the set it describes change together, even across a crash.
//
//   TOLMIR.FPR 1
//   old NAME2 size 2100 crc 1c291ca3
//   old INDIV2 size 9292 crc 0e4f0a17
//   old MARR2 size 2828 crc 77a0c5d2
//   dat NAME2 size 2088 crc 5d0c6a11
//   dat INDIV2 size 9292 crc 3a9f00b2
//   dat MARR2 size 2828 crc 9e11d07c
//   sum 5e2b9a01
//
// In the order of rotatedBases; "sum" is the CRC-32 of every byte before it. Lines end in
// LF.

#include <string>

#include "db/data_directory.h"
#include "rotation/rotation_journal.h"
#include "util/status.h"

namespace tolmir {

struct OldSetRecord {
    FileFingerprint old[3];  // NAME2.OLD, INDIV2.OLD, MARR2.OLD
    FileFingerprint dat[3];  // the .DAT files that replaced them
    bool operator==(const OldSetRecord&) const = default;
};

std::string encodeOldSetRecord(const OldSetRecord& record);
// False when the bytes are not exactly what encodeOldSetRecord writes.
bool decodeOldSetRecord(const std::string& bytes, OldSetRecord* record);

enum class RecordState { missing, damaged, valid };
// The record in `directory`, found without regard to case; *path gets its path.
Status readOldSetRecord(const DataDirectory& directory, RecordState* state, OldSetRecord* record,
                        std::string* path);

// The record at `path` (a generation's, say): missing, damaged or valid.
Status readOldSetRecordAt(FileSystem& fs, const std::string& path, RecordState* state,
                          OldSetRecord* record);

}  // namespace tolmir
