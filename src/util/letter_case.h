#pragma once
// Making capital and small. a to z and A to Z always change; with accents, so do the code
// page 437 letters whose other case the code page holds too. Every other byte stays.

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

inline std::string capitals(std::string_view text, CaseLetters letters = CaseLetters::plain) {
    std::string out(text);
    for (char& c : out) c = capitalOf(c, letters);
    return out;
}

}  // namespace tolmir
