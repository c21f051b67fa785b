// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetic/likeness.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "phonetic/phonetic_codes.h"

namespace tolmir::phonetic {
namespace {

// Winkler's weight of a shared beginning, over at most four letters.
constexpr double prefixWeight = 0.1;
constexpr std::size_t prefixLetters = 4;

double jaroOf(std::size_t matches, std::size_t halfTranspositions, std::size_t sSize,
              std::size_t tSize) {
    // Whole transpositions: an odd half is dropped, as Winkler's own code counts them.
    const std::size_t transpositions = halfTranspositions / 2;
    const double m = static_cast<double>(matches);
    return (m / static_cast<double>(sSize) + m / static_cast<double>(tSize) +
            (m - static_cast<double>(transpositions)) / m) /
           3.0;
}

// The same letter by letter, for bytes that are no letters A to Z.
double jaroByLetter(std::string_view s, std::string_view t, std::size_t window) {
    std::array<bool, 64> sMatched{}, tMatched{};
    std::size_t matches = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::size_t from = i > window ? i - window : 0;
        const std::size_t to = std::min(i + window + 1, t.size());
        for (std::size_t j = from; j < to; ++j) {
            if (tMatched[j] || s[i] != t[j]) continue;
            sMatched[i] = tMatched[j] = true;
            ++matches;
            break;
        }
    }
    if (matches == 0) return 0.0;
    std::size_t halfTranspositions = 0;
    for (std::size_t i = 0, j = 0; i < s.size(); ++i) {
        if (!sMatched[i]) continue;
        while (!tMatched[j]) ++j;
        if (s[i] != t[j]) ++halfTranspositions;
        ++j;
    }
    return jaroOf(matches, halfTranspositions, s.size(), t.size());
}

double jaro(std::string_view s, std::string_view t) {
    if (s.empty() && t.empty()) return 1.0;
    if (s.empty() || t.empty()) return 0.0;
    // A name of 16 characters folds to at most 32 letters (every ß as SS).
    constexpr std::size_t most = 64;
    s = s.substr(0, most);
    t = t.substr(0, most);
    const std::size_t longer = std::max(s.size(), t.size());
    const std::size_t window = longer / 2 > 0 ? longer / 2 - 1 : 0;
    // Where each letter A to Z stands in t, a bit for each place: the first unmatched place
    // of a letter within the window is then the lowest bit of a word.
    std::array<std::uint64_t, 26> places{};
    for (std::size_t j = 0; j < t.size(); ++j) {
        const auto letter = static_cast<unsigned char>(t[j] - 'A');
        if (letter >= places.size()) return jaroByLetter(s, t, window);
        places[letter] |= std::uint64_t{1} << j;
    }
    std::uint64_t sMatched = 0, tMatched = 0;
    std::size_t matches = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto letter = static_cast<unsigned char>(s[i] - 'A');
        if (letter >= places.size()) return jaroByLetter(s, t, window);
        const std::size_t from = i > window ? i - window : 0;
        const std::size_t to = std::min(i + window + 1, t.size());
        const std::uint64_t below = to >= most ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
        const std::uint64_t free =
            places[letter] & ~tMatched & below & ~((std::uint64_t{1} << from) - 1);
        if (free == 0) continue;
        tMatched |= free & (~free + 1);
        sMatched |= std::uint64_t{1} << i;
        ++matches;
    }
    if (matches == 0) return 0.0;
    std::size_t halfTranspositions = 0;
    for (std::uint64_t sLeft = sMatched, tLeft = tMatched; sLeft != 0;
         sLeft &= sLeft - 1, tLeft &= tLeft - 1)
        halfTranspositions += s[static_cast<std::size_t>(std::countr_zero(sLeft))] !=
                              t[static_cast<std::size_t>(std::countr_zero(tLeft))];
    return jaroOf(matches, halfTranspositions, s.size(), t.size());
}

}  // namespace

double likeness(std::string_view a, std::string_view b) {
    // jaro compares the first 64 letters; the prefix needs no more.
    std::array<char, 64> sLetters, tLetters;
    const std::string_view s(sLetters.data(), foldLetters(a, sLetters.data(), sLetters.size()));
    const std::string_view t(tLetters.data(), foldLetters(b, tLetters.data(), tLetters.size()));
    const double j = jaro(s, t);
    std::size_t prefix = 0;
    while (prefix < prefixLetters && prefix < s.size() && prefix < t.size() &&
           s[prefix] == t[prefix])
        ++prefix;
    return j + static_cast<double>(prefix) * prefixWeight * (1.0 - j);
}

std::string likenessText(double value) {
    const long thousandths = std::lround(std::clamp(value, 0.0, 1.0) * 1000.0);
    std::string text = std::to_string(thousandths / 1000) + ".";
    const std::string fraction = std::to_string(thousandths % 1000);
    return text + std::string(3 - fraction.size(), '0') + fraction;
}

}  // namespace tolmir::phonetic
