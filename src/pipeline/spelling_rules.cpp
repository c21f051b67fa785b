// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/spelling_rules.h"

#include <array>
#include <cstdint>

#include "util/letter_case.h"

namespace tolmir {
namespace {

constexpr std::string_view separators = ",()?[].-/\"";

// The separators as a table of bytes: the pass after them looks up every byte of
// every name.
constexpr std::array<bool, 256> separatorBytes = [] {
    std::array<bool, 256> table{};
    for (char c : separators) table[static_cast<std::uint8_t>(c)] = true;
    return table;
}();
constexpr std::string_view joiningWords[] = {" OF ", " OR ", " AND "};

bool startsWithIgnoringCase(const std::string& name, std::string_view start, CaseLetters letters) {
    return name.size() > start.size() && capitals(name.substr(0, start.size()), letters) == start;
}

}  // namespace

std::string applySpellingRules(std::string_view text, const SpellingRules& rules,
                               const PrefixList& prefixes) {
    const CaseLetters letters = rules.letters();
    std::string name(text);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const std::size_t length = name.size();

    // Names of one or two characters keep their case.
    if (length > 2) {
        if (rules.capitalizeFirst) name[0] = capitalOf(name[0], letters);
        for (std::size_t i = 1; i < length; ++i) name[i] = smallOf(name[i], letters);
    }

    // A blank starts a word; the start of the name before it may be a listed particle.
    // Trailing blanks are gone, so every blank has a character after it.
    bool blank = false;
    for (std::size_t b = 0; b < length; ++b) {
        if (name[b] != ' ') continue;
        blank = true;
        name[b + 1] = capitalOf(name[b + 1], letters);
        if (const std::string* prefix = prefixes.find(std::string_view(name).substr(0, b))) {
            name.replace(0, b, *prefix);
        }
    }

    // One pass serves every separator: making a letter capital never makes or unmakes a
    // separator, so the order in which they are taken cannot matter.
    for (std::size_t s = 0; s + 1 < length; ++s) {
        if (separatorBytes[static_cast<std::uint8_t>(name[s])])
            name[s + 1] = capitalOf(name[s + 1], letters);
    }

    // Every joining word begins with a blank: most names have none.
    if (blank) {
        const std::string folded = capitals(name, letters);
        for (std::string_view word : joiningWords) {
            std::size_t j = folded.find(word);
            if (j == std::string::npos) continue;
            for (std::size_t k = 0; k < word.size(); ++k)
                name[j + k] = smallOf(name[j + k], letters);
        }
    }

    if (rules.capitalizeAfterMc && startsWithIgnoringCase(name, "MC", letters))
        name[2] = capitalOf(name[2], letters);
    if (rules.capitalizeAfterMac && startsWithIgnoringCase(name, "MAC", letters))
        name[3] = capitalOf(name[3], letters);
    return name;
}

}  // namespace tolmir
