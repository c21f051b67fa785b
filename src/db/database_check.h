// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database check of `tolmir --check`: reads NAME2.DAT, INDIV2.DAT and MARR2.DAT of a
// directory (found without regard to case) and reports everything that would make a run
// refuse them or lose names: header counts that the files cannot hold, name links out of
// range, names reached twice or never from name number 1, an in-order walk out of the name
// sort order, and name fields of records not marked "D" above the name count.
//
// The check trusts no byte: links may form cycles and counts may be any text; it reads
// within its buffers only and ends on every input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir {

struct CheckFinding {
    enum class Kind { problem, warning };
    Kind kind = Kind::problem;
    // One line naming the file and the place, e.g. "NAME2.DAT: name 17 is reached twice".
    std::string text;
};

// At most this many findings are listed; the counts hold all of them.
constexpr std::size_t maxListedFindings = 50;

struct CheckReport {
    std::vector<CheckFinding> findings;  // in the order found, the first maxListedFindings
    long problemCount = 0;
    long warningCount = 0;
    long nameCount = -1;  // the header counts, -1 when the file could not be read for one
    long individualCount = -1;
    long marriageCount = -1;
    std::string summary;  // one line: the counts and the verdict
    bool sound = false;   // no problems (warnings allowed)
};

// Checks the database in `directory`. Findings, a missing file among them, go into
// *report; the Status fails only when the directory or a file cannot be read at all.
Status checkDatabase(FileSystem& fs, const std::string& directory, CheckReport* report);

// The three files of one database set by full path, for a set that is not (yet) under its
// .DAT names, such as the .NEW files before they replace the old ones. Findings name the
// files by their plain names.
struct DatabaseFiles {
    std::string nameFile;
    std::string individualFile;
    std::string marriageFile;
};
//
// `written`, when given, holds what the writers of the individual and marriage files know
// of them; a file is then checked from that instead of being read back, with the same
// findings.
struct WrittenRecordFile {
    long count = -1;  // the header count; -1: not known, the file is read
    std::uint64_t size = 0;
    long marked = 0;  // records marked "D"
    // No name field of a record not marked "D" holds more.
    unsigned long highestField = 0xFFFFFFFFul;
};
Status checkDatabaseFiles(FileSystem& fs, const DatabaseFiles& files, CheckReport* report,
                          const WrittenRecordFile* written = nullptr);

// The report as lines ending in LF: every listed finding ("warning: " before warnings),
// a line telling how many more were found, then the summary.
std::string formatCheckReport(const CheckReport& report);

}  // namespace tolmir
