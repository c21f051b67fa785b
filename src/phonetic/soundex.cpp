// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetic/phonetic_codes.h"

namespace tolmir::phonetic {
namespace {

// The digit of each letter A to Z; '0' for the vowels and Y, ' ' for H and W.
constexpr char letterDigits[] = "0123012 02245501262301 202";

char digitOf(char letter) {
    return letterDigits[letter - 'A'];
}

}  // namespace

std::string soundex(std::string_view word) {
    const std::string letters = foldedLetters(word);
    if (letters.empty()) return "";
    std::string code(1, letters[0]);
    // The first letter's own digit is not written, but a letter of the same digit after it
    // is coded with it.
    char last = digitOf(letters[0]);
    for (std::size_t i = 1; i < letters.size() && code.size() < 4; ++i) {
        const char digit = digitOf(letters[i]);
        if (digit == ' ') continue;  // H and W: the letters on both sides are as if adjacent
        if (digit != '0' && digit != last) code += digit;
        last = digit;
    }
    code.resize(4, '0');
    return code;
}

}  // namespace tolmir::phonetic
