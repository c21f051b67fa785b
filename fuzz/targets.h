// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry points of the fuzz targets, shared with the test suite so that every input
// a fuzzer ever found is replayed by the ordinary tests. Each entry feeds one input
// through a reader (or a whole command) on an in-memory file system and checks the
// promises its header makes. It answers "" when they held, else what broke; a crash or a
// sanitizer report is a failure too.
//
// Entries that need several files take them from one input split at fuzzSeparator; a
// part that is not there is a missing file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmir::testing {

using FuzzEntry = std::string (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name;  // the target's name, its corpus and regression folders
    FuzzEntry entry;
};

// Every target of fuzz/targets.txt, by name.
const std::vector<FuzzTarget>& fuzzTargets();

constexpr std::string_view fuzzSeparator = "@@NEXT@@";
std::vector<std::string_view> splitFuzzInput(std::string_view input, std::size_t maxParts);

// NAME2.DAT through NameFileReader.
std::string fuzzNameFile(const std::uint8_t* data, std::size_t size);
// INDIV2.DAT (first byte even) or MARR2.DAT (odd), the rest of the input, through
// RecordFileReader.
std::string fuzzRecordFile(const std::uint8_t* data, std::size_t size);
// A header record through parseRecordCount and readRecordCount.
std::string fuzzRecordCount(const std::uint8_t* data, std::size_t size);
// CHANGES.LST read, written and read again.
std::string fuzzChangeList(const std::uint8_t* data, std::size_t size);
// TOLMIR.PFX, then the spelling rules on names cut from the same input.
std::string fuzzPrefixList(const std::uint8_t* data, std::size_t size);
// TOLMIR.DCT, then the dictionary applied to a name table of names from the input.
std::string fuzzDictionary(const std::uint8_t* data, std::size_t size);
// An EDITS file through its parser and its reader.
std::string fuzzEdits(const std::uint8_t* data, std::size_t size);
// NAME2.DAT, INDIV2.DAT, MARR2.DAT through the database check; a sound verdict must
// mean the readers accept the files.
std::string fuzzCheck(const std::uint8_t* data, std::size_t size);
// TOLMIR.JNL, then NAME2.DAT, NAME2.NEW, NAME2.OLD, INDIV2.DAT, INDIV2.NEW, INDIV2.OLD,
// MARR2.DAT, MARR2.NEW, MARR2.OLD (an empty part is a missing file, so that every stage of
// the renames can be written), through the journal's reader and the recovery of every
// start: a journal is accepted only as written; a recovery that fails touches nothing, one
// that succeeds leaves no journal and no .NEW file, never loses an original, and gives
// the recorded new set when the journal was whole or the untouched old one when it was not.
std::string fuzzJournal(const std::uint8_t* data, std::size_t size);
// NAME2.DAT, INDIV2.DAT, MARR2.DAT, EDITS, TOLMIR.PFX, TOLMIR.DCT through --apply with
// --output: the data directory never changes, a refused run leaves the output as it was,
// and a sound database stays sound.
std::string fuzzApply(const std::uint8_t* data, std::size_t size);

}  // namespace tolmir::testing
