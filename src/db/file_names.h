#pragma once
// The plain names of the system's files, and the .NEW and .OLD forms of the three
// database files. DataDirectory::pathOf finds each in a directory without regard to case.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tolmir {

inline constexpr const char* nameFileName = "NAME2.DAT";
inline constexpr const char* individualFileName = "INDIV2.DAT";
inline constexpr const char* marriageFileName = "MARR2.DAT";
inline constexpr const char* changeListName = "CHANGES.LST";
inline constexpr const char* prefixListName = "TOLMIR.PFX";
inline constexpr const char* dictionaryName = "TOLMIR.DCT";
inline constexpr const char* journalName = "TOLMIR.JNL";
// The fingerprints of the set a rotation kept as .OLD (rotation/old_set_record.h), and
// the name it is written under before the rotation's commit.
inline constexpr const char* oldSetRecordName = "TOLMIR.FPR";
inline constexpr const char* pendingOldSetRecordName = "TOLMIR.FPN";
// Every name a file of tolmir's own has while a rotation has yet to put it in place: what a
// run that did not finish leaves under one of them is removed like its .NEW files.
inline constexpr std::array<const char*, 1> pendingOwnFileNames = {pendingOldSetRecordName};

// The folder beside the database that holds the earlier generations: the .OLD sets that
// later runs replaced, generation N as NAME2.N, INDIV2.N, MARR2.N and its record TOLMIR.N
// (N in three digits: "NAME2.007").
inline constexpr const char* generationsFolderName = "TOLMIR.BAK";
inline constexpr const char* generationRecordBase = "TOLMIR";
inline constexpr int lastGenerationNumber = 999;

// The bases of the three database files, in the order of the renames.
inline constexpr std::array<const char*, 3> rotatedBases = {"NAME2", "INDIV2", "MARR2"};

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

}  // namespace tolmir
