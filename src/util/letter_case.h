// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Making capital and small, and comparing without regard to case. a to z and A to Z
// always change; with accents, so do the code page 437 letters whose other case the code
// page holds too. Every other byte stays. Inline, for the sorts and checks that fold every
// byte of every name.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolmir {

// Which letters have two cases: a to z alone, or also ü é ä å æ ç ñ ö and their capitals.
// Letters whose other case code page 437 lacks (á, ß, ÿ ...) keep theirs either way.
enum class CaseLetters { plain, withAccents };

namespace letter_case_detail {

struct AccentedPair {
    std::uint8_t small, capital;
};
// ü Ü, é É, ä Ä, å Å, ç Ç, æ Æ, ö Ö, ñ Ñ
constexpr AccentedPair accentedPairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                          {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};

}  // namespace letter_case_detail

inline char capitalOf(char c, CaseLetters letters = CaseLetters::plain) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (letters == CaseLetters::withAccents && static_cast<std::uint8_t>(c) >= 0x80) {
        for (const auto& pair : letter_case_detail::accentedPairs)
            if (static_cast<std::uint8_t>(c) == pair.small) return static_cast<char>(pair.capital);
    }
    return c;
}

inline char smallOf(char c, CaseLetters letters = CaseLetters::plain) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    if (letters == CaseLetters::withAccents && static_cast<std::uint8_t>(c) >= 0x80) {
        for (const auto& pair : letter_case_detail::accentedPairs)
            if (static_cast<std::uint8_t>(c) == pair.capital) return static_cast<char>(pair.small);
    }
    return c;
}

// capitalOf of every byte, looked up: for the loops that fold every byte of many names.
inline const std::array<std::uint8_t, 256>& capitalTable(CaseLetters letters) {
    static const auto make = [](CaseLetters l) {
        std::array<std::uint8_t, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b)
            table[b] = static_cast<std::uint8_t>(capitalOf(static_cast<char>(b), l));
        return table;
    };
    static const std::array<std::uint8_t, 256> plain = make(CaseLetters::plain);
    static const std::array<std::uint8_t, 256> accented = make(CaseLetters::withAccents);
    return letters == CaseLetters::withAccents ? accented : plain;
}

inline std::string capitals(std::string_view text, CaseLetters letters = CaseLetters::plain) {
    std::string out(text);
    for (char& c : out) c = capitalOf(c, letters);
    return out;
}

inline std::string smalls(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = smallOf(c);
    return out;
}

// The plain letters of a byte, for loops over the bytes of names.
constexpr std::uint8_t capitalOf(std::uint8_t b) {
    return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b;
}
constexpr std::uint8_t smallOf(std::uint8_t b) {
    return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b + 32) : b;
}

constexpr bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isSmall(char c) {
    return c >= 'a' && c <= 'z';
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return capitalOf(x) == capitalOf(y);
           });
}

inline bool hasCapital(std::string_view s) {
    return std::any_of(s.begin(), s.end(), isCapital);
}
inline bool hasSmall(std::string_view s) {
    return std::any_of(s.begin(), s.end(), isSmall);
}
// At least one small letter and no capital: a name written all in small letters.
inline bool isAllSmall(std::string_view s) {
    return hasSmall(s) && !hasCapital(s);
}

}  // namespace tolmir
