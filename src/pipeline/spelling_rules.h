// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed capitalisation rules that give every name a consistent spelling while the
// names are loaded. They change only the case of letters, never the letters themselves
// nor the length. Names are code page 437 bytes: only a to z and A to Z change, and with
// the accents rule also the accented letters that have both cases (util/letter_case.h).

#include <string>
#include <string_view>

#include "pipeline/prefix_list.h"
#include "util/letter_case.h"

namespace tolmir {

// The switchable rules, chosen anew each run, all off at start.
struct SpellingRules {
    bool capitalizeFirst = false;     // the first character is made capital
    bool capitalizeAfterMc = false;   // Mc... : the third character is made capital
    bool capitalizeAfterMac = false;  // Mac... : the fourth character is made capital
    // ü é ä å æ ç ñ ö and their capitals change case as a to z do, in the rules and in
    // every comparison without regard to case (prefix list, dictionary, the editor's Edit)
    bool accents = false;

    CaseLetters letters() const { return accents ? CaseLetters::withAccents : CaseLetters::plain; }
};

// The name as read from the name file (up to 17 bytes), respelled: trailing blanks
// removed; names longer than two made small after the first character; the character
// after each blank made capital, with the start of the name before that blank respelled
// by the prefix list; the character after each of ",()?[].-/ and '"' made capital; the
// first " OF ", " OR " and " AND " made small; then the Mc and Mac rules.
std::string applySpellingRules(std::string_view name, const SpellingRules& rules,
                               const PrefixList& prefixes);

}  // namespace tolmir
