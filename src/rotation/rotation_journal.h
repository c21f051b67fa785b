// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TOLMIR.JNL, the journal of the file rotation. Once it is written and synced the
// rotation is committed: whatever happens after, the next start finishes the renames (or,
// when one cannot be done, undoes them). It is a short text file, so that a user can read
// it:
//
//   TOLMIR.JNL 2
//   set NAME2 old 1 size 2100 crc 1c291ca3 files NAME2.DAT NAME2.NEW NAME2.OLD
//   set INDIV2 old 1 size 9292 crc 0e4f0a17 files INDIV2.DAT INDIV2.NEW INDIV2.OLD
//   set MARR2 old 1 size 2828 crc 77a0c5d2 files marr2.dat marr2.new marr2.old
//   sum 5e2b9a01
//
// One "set" line per file, in the order of the renames: "old 1" when the .DAT file
// exists and becomes .OLD (0 when there is none, as in a fresh output directory), the
// size and CRC-32 of the .NEW file, which tell it apart from any other file, and the
// exact names of the set's .DAT, .NEW and .OLD files: recovery renames those and no
// other spelling. A line "restore" before the sets says that the .NEW files are copies of
// the .OLD files (tolmir --restore): the renames .DAT -> .OLD replace the only other copy
// of those, so an undo puts each .NEW back as .OLD instead of removing it. "sum" is the
// CRC-32 of every byte before it; a journal without a matching sum is torn (the run ended
// while writing it) and commits nothing. Lines end in LF.
//
// Before the sets, a line "keep NAME2.OLD TOLMIR.BAK NAME2.007" for each file of the .OLD
// set (and its record, TOLMIR.FPR as TOLMIR.007) that the rotation keeps as an earlier
// generation: it is moved into the generations folder before any set is renamed, so that
// no rename replaces it, and an undo moves it back.
//
// After the sets, one line for each file of the system's own that the rotation replaces
// too (db/file_names.h, ownFiles: the change report, the record of the .OLD set), renamed
// from its pending name once the three sets are done; an undo removes it:
//
//   file TOLMIR.RPT size 5120 crc 9a0b11c3 from TOLMIRRP.NEW

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "util/status.h"

namespace tolmir {

// The identity of one file: its length and the CRC-32 of its bytes.
struct FileFingerprint {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool operator==(const FileFingerprint&) const = default;
};

struct JournalSet {
    std::string base;  // "NAME2", "INDIV2" or "MARR2"
    bool hadDat = false;
    FileFingerprint newFile;
    // The plain names of the set's files, each the base and its extension in any case:
    // "NAME2.DAT", "name2.new", ...
    std::string dat, newer, old;
};

// A set whose files have the names the system creates: "NAME2.DAT", "NAME2.NEW",
// "NAME2.OLD".
JournalSet plainSet(const std::string& base, bool hadDat, FileFingerprint newFile);

// A file moved into the generations folder (see above).
struct JournalKeep {
    std::string from;    // plain name in the directory: "NAME2.OLD", "TOLMIR.FPR"
    std::string folder;  // the folder's plain name: "TOLMIR.BAK"
    std::string to;      // plain name in the folder: "NAME2.007"
};

// A file of the system's own replaced with the database: `pending` becomes `name`, each
// the exact plain name of a spelling of one of ownFiles.
struct JournalOwnFile {
    std::string name, pending;
    FileFingerprint file;  // of the pending file
};

struct RotationJournal {
    std::vector<JournalKeep> keeps;
    std::vector<JournalSet> sets;
    bool newFilesCopyOld = false;  // the "restore" line
    std::vector<JournalOwnFile> ownFiles;
};

std::string encodeJournal(const RotationJournal& journal);
// False when the bytes are not a whole journal: exactly what encodeJournal writes for the
// three sets in the order of the renames (and the files of tolmir's own after them), its
// sum matching, each name a spelling of its set's file.
bool decodeJournal(const std::string& bytes, RotationJournal* journal);

// Whether a regular file is at `path`. A file that cannot be examined is a failure, never
// taken for a missing one: the rotation decides what to rename by what is there.
Status regularFileAt(FileSystem& fs, const std::string& path, bool* exists);

// Reads the whole file and fingerprints it; with `sync`, also flushes it to the disk.
Status fingerprintFile(FileSystem& fs, const std::string& path, bool sync,
                       FileFingerprint* fingerprint);

// Writes the journal, syncs it and then the directory: the commit point.
Status writeJournal(const DataDirectory& directory, const RotationJournal& journal);

// Whether anything is at the journal's name, by the spelling the directory gives it. A
// directory or a name that cannot be examined is a failure, never taken for no journal:
// a lookup that fell back to the capital spelling would miss "tolmir.jnl".
Status findJournal(const DataDirectory& directory, std::string* path, bool* exists);

enum class JournalState { missing, torn, valid };
Status readJournal(const DataDirectory& directory, JournalState* state, RotationJournal* journal);

}  // namespace tolmir
