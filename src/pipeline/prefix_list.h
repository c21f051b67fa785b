// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TOLMIR.PFX: the wanted spellings of name beginnings such as "van" or "de la", one per
// line. It is read once per run; the spelling rules consult it at every blank of a name.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/data_directory.h"
#include "util/letter_case.h"
#include "util/status.h"

namespace tolmir {

class PrefixList {
  public:
    PrefixList() = default;
    // The file's lines in file order; `letters` are those compared without regard to case
    // (the spelling rules' own).
    explicit PrefixList(std::vector<std::string> lines, CaseLetters letters = CaseLetters::plain);

    // Reads TOLMIR.PFX of the data directory (CR LF or LF lines, code page 437 as the
    // database). A missing file gives an empty list; one that cannot be read is a failure
    // naming the file.
    static Status read(const DataDirectory& data, PrefixList* list,
                       CaseLetters letters = CaseLetters::plain);

    // The first line that equals `start` without regard to case, blanks included, or
    // nullptr when none does.
    const std::string* find(std::string_view start) const;
    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    CaseLetters letters_ = CaseLetters::plain;
    std::unordered_map<std::string, std::size_t> firstByCapitals_;
    std::size_t longest_ = 0;  // the length of the longest line
};

}  // namespace tolmir
