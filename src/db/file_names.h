// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain names of the system's files, and the .NEW and .OLD forms of the three
// database files. DataDirectory::pathOf finds each in a directory without regard to case.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "util/letter_case.h"

namespace tolmir {

// The bases of the three database files: "NAME2" for NAME2.DAT, NAME2.NEW and NAME2.OLD.
inline constexpr const char* nameBase = "NAME2";
inline constexpr const char* individualBase = "INDIV2";
inline constexpr const char* marriageBase = "MARR2";

inline constexpr const char* nameFileName = "NAME2.DAT";
inline constexpr const char* individualFileName = "INDIV2.DAT";
inline constexpr const char* marriageFileName = "MARR2.DAT";
inline constexpr const char* changeListName = "CHANGES.LST";
inline constexpr const char* prefixListName = "TOLMIR.PFX";
inline constexpr const char* dictionaryName = "TOLMIR.DCT";
inline constexpr const char* journalName = "TOLMIR.JNL";
// The change report: a section appended by every run that replaces the database.
inline constexpr const char* reportName = "TOLMIR.RPT";
// The fingerprints of the set a rotation kept as .OLD (rotation/old_set_record.h).
inline constexpr const char* oldSetRecordName = "TOLMIR.FPR";

// A file of the system's own that a rotation replaces along with the database: written
// first under `pending`, it takes the place of `name` with the database's renames, so
// that it always tells of the database that is there.
struct OwnFileNames {
    const char* name;
    const char* pending;
};
inline constexpr OwnFileNames reportFile = {reportName, "TOLMIRRP.NEW"};
inline constexpr OwnFileNames oldSetRecordFile = {oldSetRecordName, "TOLMIRFP.NEW"};
// Every such file: what a journal may name, and what recovery may rename or remove.
inline constexpr std::array<OwnFileNames, 2> ownFiles = {reportFile, oldSetRecordFile};

// The folder beside the database that holds the earlier generations: the .OLD sets that
// later runs replaced, generation N as NAME2.N, INDIV2.N, MARR2.N and its record TOLMIR.N
// (N in three digits: "NAME2.007").
inline constexpr const char* generationsFolderName = "TOLMIR.BAK";
inline constexpr const char* generationRecordBase = "TOLMIR";
inline constexpr int lastGenerationNumber = 999;

// Pairs of names the user keeps apart, which --suggest and F3 do not propose again.
inline constexpr const char* distinctListName = "TOLMIR.DST";

// The bases of the three database files, in the order of the renames.
inline constexpr std::array<const char*, 3> rotatedBases = {nameBase, individualBase, marriageBase};

// "NAME2" -> "NAME2.DAT", the database file; .NEW is the file a run writes, .OLD the one
// it keeps.
inline std::string datNameOf(std::string_view base) {
    return std::string(base) + ".DAT";
}
inline std::string newNameOf(std::string_view base) {
    return std::string(base) + ".NEW";
}
inline std::string oldNameOf(std::string_view base) {
    return std::string(base) + ".OLD";
}
// "NAME2", 7 -> "NAME2.007": the file of generation 7 in the generations folder.
inline std::string generationNameOf(std::string_view base, int number) {
    const std::string digits = std::to_string(number);
    return std::string(base) + "." + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') +
           digits;
}

// The plain names of every file of the system in a data directory.
inline constexpr std::array<const char*, 18> systemFileNames = {"NAME2.DAT",
                                                                "NAME2.NEW",
                                                                "NAME2.OLD",
                                                                "INDIV2.DAT",
                                                                "INDIV2.NEW",
                                                                "INDIV2.OLD",
                                                                "MARR2.DAT",
                                                                "MARR2.NEW",
                                                                "MARR2.OLD",
                                                                changeListName,
                                                                dictionaryName,
                                                                prefixListName,
                                                                journalName,
                                                                reportName,
                                                                reportFile.pending,
                                                                oldSetRecordName,
                                                                oldSetRecordFile.pending,
                                                                distinctListName};

// Whether `plainName` is one of them, without regard to case.
inline bool isSystemFileName(std::string_view plainName) {
    return std::any_of(
        systemFileNames.begin(), systemFileNames.end(),
        [plainName](const char* name) { return equalIgnoringCase(plainName, name); });
}

}  // namespace tolmir
