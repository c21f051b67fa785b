#pragma once
// Making capital and small, and comparing without regard to case: only a to z and A to Z
// ever change, whatever the other bytes (names are bytes; no character set is assumed).
// Inline, for the sorts and checks that fold every byte of every name.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolmir {

constexpr bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isSmall(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr char capitalOf(char c) {
    return isSmall(c) ? static_cast<char>(c - 32) : c;
}
constexpr char smallOf(char c) {
    return isCapital(c) ? static_cast<char>(c + 32) : c;
}
constexpr std::uint8_t capitalOf(std::uint8_t b) {
    return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b;
}
constexpr std::uint8_t smallOf(std::uint8_t b) {
    return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b + 32) : b;
}

inline std::string capitals(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = capitalOf(c);
    return out;
}
inline std::string smalls(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = smallOf(c);
    return out;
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
