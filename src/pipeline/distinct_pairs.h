// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TOLMIR.DST: pairs of names the user keeps apart, "distinct<TAB>NAME<TAB>NAME" a line, code
// page 437 text with CR LF lines like TOLMIR.DCT; empty lines and lines beginning with "#"
// are skipped. --suggest and F3 never propose such a pair again; --apply records the
// distinct lines of its EDITS file there.

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "db/data_directory.h"
#include "util/letter_case.h"

namespace tolmir {

class DistinctPairs {
  public:
    explicit DistinctPairs(CaseLetters letters = CaseLetters::plain) : letters_(letters) {}

    // Adds the pair; names are compared without regard to case (as `letters` fold) and
    // without trailing blanks, in either order.
    void add(std::string_view a, std::string_view b);
    bool keepsApart(std::string_view a, std::string_view b) const;
    bool empty() const { return pairs_.empty(); }

  private:
    std::pair<std::string, std::string> keyOf(std::string_view a, std::string_view b) const;

    CaseLetters letters_;
    std::set<std::pair<std::string, std::string>> pairs_;
};

// The pairs of the directory's TOLMIR.DST (none when there is no such file); a line that is
// not a distinct line of two names is a failure naming the file and the line.
Status readDistinctPairs(const DataDirectory& data, CaseLetters letters, DistinctPairs* pairs);

// "distinct<TAB>A<TAB>B", the line for a pair.
std::string distinctLine(std::string_view a, std::string_view b);

// Appends the pair's line to the directory's TOLMIR.DST.
Status appendDistinctPair(const DataDirectory& data, std::string_view a, std::string_view b);

}  // namespace tolmir
