#pragma once
// The fixed capitalisation rules that give every name a consistent spelling while the
// names are loaded. They change only the case of letters, never the letters themselves
// nor the length. Names are bytes: only a to z and A to Z ever change.

#include <string>
#include <string_view>

#include "pipeline/prefix_list.h"

namespace tolmir {

// The three switchable rules, chosen anew each run, all off at start.
struct SpellingRules {
    bool capitalizeFirst = false;     // the first character is made capital
    bool capitalizeAfterMc = false;   // Mc... : the third character is made capital
    bool capitalizeAfterMac = false;  // Mac... : the fourth character is made capital
};

// The name as read from the name file (up to 17 bytes), respelled: trailing blanks
// removed; names longer than two made small after the first character; the character
// after each blank made capital, with the start of the name before that blank respelled
// by the prefix list; the character after each of ",()?[].-/ and '"' made capital; the
// first " OF ", " OR " and " AND " made small; then the Mc and Mac rules.
std::string applySpellingRules(std::string_view name, const SpellingRules& rules,
                               const PrefixList& prefixes);

}  // namespace tolmir
