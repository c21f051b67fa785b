// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TOLMIR.DCT: the spelling dictionary, one name per line in the exact spelling wanted.
// After the names have been alphabetised it respells every name it lists; the name list
// editor appends to it whenever the user changes only the capitals of a name, so that
// the next run spells the name the same way.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/data_directory.h"
#include "pipeline/name_table.h"
#include "util/letter_case.h"
#include "util/status.h"

namespace tolmir {

using NameText = std::array<std::uint8_t, 16>;

class Dictionary {
  public:
    Dictionary() = default;
    // The file's lines in file order: empty lines are skipped, each other line is padded
    // with blanks or cut to 16 characters, and a later line wins over an earlier one that
    // equals it without regard to case; `letters` are those compared so (the spelling
    // rules' own).
    explicit Dictionary(const std::vector<std::string>& lines,
                        CaseLetters letters = CaseLetters::plain);

    // Reads TOLMIR.DCT of the data directory (CR LF or LF lines, code page 437 as the
    // database). A missing file gives an empty dictionary; one that cannot be read is a
    // failure naming the file.
    static Status read(const DataDirectory& data, Dictionary* dictionary,
                       CaseLetters letters = CaseLetters::plain);

    // The spelling for a name that equals it without regard to case, or nullptr.
    const NameText* spellingFor(const NameText& name) const;
    bool empty() const { return spellings_.empty(); }

    // Hashing names held as 16 bytes, without making a string of each.
    struct NameHash {
        std::size_t operator()(const NameText& name) const;
    };

    // A name made capital: what the dictionary compares.
    NameText keyOf(const NameText& name) const;

  private:
    CaseLetters letters_ = CaseLetters::plain;
    std::unordered_map<NameText, NameText, NameHash> spellings_;  // keyed by the name made capital
};

// Respells entries 1 to N: for each dictionary name, the first entry in table order
// that equals it without regard to case takes the dictionary's spelling; later entries
// with the same letters keep theirs.
void applyDictionary(const Dictionary& dictionary, NameTable& table);

// Appends the spelling, trailing blanks removed, as one CR LF line to TOLMIR.DCT of the
// directory, creating the file when it is missing. With `knownPath` the file's spelling
// in the directory is looked up only while it is empty, and kept there once a line is
// appended: the many case-only respellings of one run then list the directory once.
Status appendToDictionary(const DataDirectory& data, std::string_view spelling,
                          std::string* knownPath = nullptr);

// Appends the spellings the same way, in their order and in one write, so that a run's many
// case-only respellings cost what one does.
Status appendToDictionary(const DataDirectory& data, const std::vector<std::string>& spellings);

}  // namespace tolmir
