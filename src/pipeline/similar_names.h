#pragma once
// Similar spellings in the alphabetised name list: names whose words share a phonetic
// code, and names spelled alike (equal without regard to case). A name's codes are those
// of its words (split at blanks, hyphens and apostrophes) without the particles of
// TOLMIR.PFX (the longest beginning it lists, and any word it lists) and, beside a word
// of two letters or more, without words of one letter; the root name takes no part.
//
//   SimilarSpellings similar(table, phonetic::CodeKind::daitchMokotoff, prefixes);
//   similar.groupOf(position);      // the names connected to it by shared codes
//   std::vector<SimilarGroup> groups = similarGroups(table, kind, prefixes);  // --similar

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "phonetic/phonetic_codes.h"
#include "pipeline/name_table.h"
#include "pipeline/prefix_list.h"

namespace tolmir {

// The codes of a whole name, without repeats, in the order its words give them.
std::vector<std::string> nameCodes(std::string_view name, phonetic::CodeKind kind,
                                   const PrefixList& prefixes);

struct SimilarName {
    std::int32_t position = 0;  // list position
    std::int32_t count = 0;     // usage count as the table held it
    std::string name;           // trailing blanks removed
    std::vector<std::string> codes;
};

struct SimilarGroup {
    // Names equal without regard to case; otherwise names connected by shared codes, among
    // which each set of names spelled alike takes part through its most used name.
    bool spelledAlike = false;
    std::vector<SimilarName> names;  // by count, the highest first, then in list order
};

// Every group of two or more names, ordered by their most used name (its count, the
// highest first, then its list position; a group of names spelled alike before the other
// group its name heads).
std::vector<SimilarGroup> similarGroups(const NameTable& table, phonetic::CodeKind kind,
                                        const PrefixList& prefixes);

// The groups for the name list editor: every name connected to another by shared codes,
// names spelled alike included, as the table stood when it was made.
class SimilarSpellings {
  public:
    SimilarSpellings(const NameTable& table, phonetic::CodeKind kind, const PrefixList& prefixes);

    // The positions of the group of `position`, itself included, in list order; empty when
    // no other name shares a code with it.
    const std::vector<std::int32_t>& groupOf(std::int32_t position) const;
    // The same positions by usage count as the table held them, the highest first, then in
    // list order.
    const std::vector<std::int32_t>& groupByCount(std::int32_t position) const;
    // The next position of its group in list order, after the last the first; 0 when none.
    std::int32_t nextInGroup(std::int32_t position) const;
    // "D-M 463000": the first code of the name; empty when it has none.
    std::string codeLabel(std::int32_t position) const;

  private:
    phonetic::CodeKind kind_;
    std::vector<std::string> firstCode_;    // by position
    std::vector<std::int32_t> groupIndex_;  // by position; -1 for none
    std::vector<std::vector<std::int32_t>> groups_;
    std::vector<std::vector<std::int32_t>> groupsByCount_;
};

}  // namespace tolmir
