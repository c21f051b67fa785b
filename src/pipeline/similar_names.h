// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Similar spellings in the alphabetised name list: names whose words share a phonetic
// code, and names spelled alike (equal as the spelling rules compare names). A name's
// codes are those of its words (split at blanks, hyphens and apostrophes) without the
// particles of TOLMIR.PFX (the longest beginning it lists, and any word it lists) and,
// beside a word of two letters or more, without words of one letter; the root name takes
// no part.
//
//   SimilarSpellings similar(table, phonetic::CodeKind::daitchMokotoff, prefixes);
//   similar.rankedOthers(position);  // the names that share a code with it, most alike first
//   std::vector<SimilarGroup> groups = similarGroups(table, kind, prefixes, letters);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "phonetic/phonetic_codes.h"
#include "pipeline/distinct_pairs.h"
#include "pipeline/name_table.h"
#include "pipeline/prefix_list.h"
#include "util/letter_case.h"

namespace tolmir {

// The codes of a whole name, without repeats, in the order its words give them.
std::vector<std::string> nameCodes(std::string_view name, phonetic::CodeKind kind,
                                   const PrefixList& prefixes);

// Each code of a whole name with the word that gave it first, in the order of nameCodes.
struct WordCode {
    std::string code;
    std::string_view word;
};
std::vector<WordCode> nameWordCodes(std::string_view name, phonetic::CodeKind kind,
                                    const PrefixList& prefixes);

struct SimilarName {
    std::int32_t position = 0;   // list position
    std::int32_t count = 0;      // usage count as the table held it
    std::string_view name;       // trailing blanks removed; in its group's text
    double likeness = 1.0;       // nameLikeness to the group's most used name
    std::uint8_t words = 0;      // its coded words
    std::uint8_t surnameAt = 0;  // where it starts after the particles of TOLMIR.PFX
    std::uint8_t wordAt = 0, wordLength = 0;
    // The word of the name that gave the group's code, when the name has more coded words
    // than one; empty otherwise and in a group of names spelled alike.
    std::string_view word() const { return name.substr(wordAt, wordLength); }
};

// phonetic::likeness of the two names without their particles: "van de Veen" and "van der
// Velde" are no more alike than Veen and Velde.
double nameLikeness(const SimilarName& a, const SimilarName& b);

struct SimilarGroup {
    // Names equal as the spelling rules compare names (without regard to case, accented
    // letters too with the accents rule); otherwise the names that share `code`, among
    // which each set of names spelled alike takes part through its most used name.
    bool spelledAlike = false;
    std::string code;
    // The most used name (by count, then list order) first, the others by their likeness
    // to it, the most alike first, then by count, then in list order.
    std::vector<SimilarName> names;
    // The text the names are views of, one for all the groups of a grouping: 65,535 names
    // each a string of its own cost more than the grouping.
    std::shared_ptr<const std::string> text;
};

// Every group of two or more names. Groups are never joined: a name of several codes (a
// branching code, several words) is listed in the group of each. Ordered by their most
// used name (its count, the highest first, then its list position), a group of names
// spelled alike before the groups its name heads, these by code.
std::vector<SimilarGroup> similarGroups(const NameTable& table, phonetic::CodeKind kind,
                                        const PrefixList& prefixes,
                                        CaseLetters letters = CaseLetters::plain);

// The similar spellings for the name list editor: for each name, the names that share one
// of its codes, as the table stood when it was made.
class SimilarSpellings {
  public:
    // Names `distinct` keeps apart are not similar spellings of each other here.
    SimilarSpellings(const NameTable& table, phonetic::CodeKind kind, const PrefixList& prefixes,
                     const DistinctPairs& distinct = DistinctPairs());

    // The positions that share a code with `position`, itself included, in list order;
    // empty when no other name shares a code with it.
    const std::vector<std::int32_t>& groupOf(std::int32_t position) const;
    // The same positions without `position`, the most like it first (phonetic::likeness),
    // then by usage count as the table held them, then in list order.
    const std::vector<std::int32_t>& rankedOthers(std::int32_t position) const;
    // The next position of its group in list order, after the last the first; 0 when none.
    std::int32_t nextInGroup(std::int32_t position) const;
    // "D-M 463000": the first code of the name; empty when it has none.
    std::string codeLabel(std::int32_t position) const;

    // The names as coded: their text, their codes as numbers, by position.
    struct CodedNames {
        struct Code {
            std::uint32_t key = 0;
            std::uint8_t wordAt = 0, wordLength = 0;  // the word that gave it
        };
        struct Entry {
            std::uint32_t textAt = 0, firstCode = 0;
            std::int32_t count = 0;
            std::uint16_t codeCount = 0;
            std::uint8_t length = 0, surnameAt = 0, words = 0;
            bool root = false;
        };
        std::shared_ptr<std::string> text = std::make_shared<std::string>();
        std::vector<Entry> entries;  // by position; 0 is none
        std::vector<Code> codes;
        std::string_view name(std::size_t position) const {
            return std::string_view(*text).substr(entries[position].textAt,
                                                  entries[position].length);
        }
    };

  private:
    void make(std::int32_t position) const;
    std::string_view surname(std::size_t position) const {
        return coded_.name(position).substr(coded_.entries[position].surnameAt);
    }

    phonetic::CodeKind kind_;
    DistinctPairs distinct_;
    CodedNames coded_;
    // (code key, position) of every code of every name, sorted.
    std::vector<std::pair<std::uint32_t, std::int32_t>> filed_;
    // The lists of the last name asked about: the editor asks about one name at a time.
    mutable std::int32_t madeFor_ = 0;
    mutable std::vector<std::int32_t> group_, ranked_;
};

}  // namespace tolmir
