// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>

#include "phonetic/phonetic_codes.h"

namespace tolmir::phonetic {
namespace {

// The base letters of the letters 128 to 165 of code page 437; "" for the signs among them.
constexpr std::array<const char*, 38> accentedBases = {
    "C", "U", "E", "A", "A", "A", "A", "C", "E", "E", "E", "I", "I", "I", "A", "A", "E", "AE", "AE",
    "O", "O", "O", "U", "U", "Y", "O", "U", "",  "",  "",  "",  "F", "A", "I", "O", "U", "N",  "N"};

constexpr unsigned char sharpS = 225;  // also the Greek beta of the same cell

}  // namespace

std::size_t foldLetters(std::string_view word, char* out, std::size_t room) {
    std::size_t n = 0;
    auto put = [out, room, &n](char c) {
        if (n < room) out[n++] = c;
    };
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            put(c);
        } else if (byte >= 'a' && byte <= 'z') {
            put(static_cast<char>(byte - 'a' + 'A'));
        } else if (byte >= 128 && byte < 128 + accentedBases.size()) {
            for (const char* base = accentedBases[byte - 128]; *base != 0; ++base) put(*base);
        } else if (byte == sharpS) {
            put('S');
            put('S');
        }
    }
    return n;
}

std::string foldedLetters(std::string_view word) {
    // Every byte folds to two letters at most.
    std::string out(word.size() * 2, '\0');
    out.resize(foldLetters(word, out.data(), out.size()));
    return out;
}

std::vector<std::string> wordCodes(std::string_view word, CodeKind kind) {
    if (kind == CodeKind::daitchMokotoff) return daitchMokotoff(word);
    std::string code = soundex(word);
    if (code.empty()) return {};
    return {code};
}

std::uint32_t codeKey(std::string_view code) {
    std::uint32_t key = 0;
    for (char c : code) {
        const bool letter = c >= 'A' && c <= 'Z';
        key = key * (letter ? 26u : 10u) + static_cast<std::uint32_t>(letter ? c - 'A' : c - '0');
    }
    return key;
}

std::string codeText(CodeKind kind, std::uint32_t key) {
    // Daitch-Mokotoff: six digits; Soundex: a letter and three digits.
    std::string text = kind == CodeKind::daitchMokotoff ? "000000" : "A000";
    for (std::size_t i = text.size(); i-- > 1;) {
        text[i] = static_cast<char>('0' + key % 10);
        key /= 10;
    }
    text[0] = static_cast<char>(kind == CodeKind::daitchMokotoff ? '0' + key % 10 : 'A' + key);
    return text;
}

std::string codeLabel(CodeKind kind, std::string_view code) {
    return (kind == CodeKind::daitchMokotoff ? "D-M " : "Soundex ") + std::string(code);
}

}  // namespace tolmir::phonetic
