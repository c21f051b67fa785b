// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Phonetic codes of surname words: American Soundex (a letter and three digits) and
// Daitch-Mokotoff Soundex (six digits, one word may have several codes). Words are bytes
// of code page 437; an accented letter counts as its base letter, any byte that is no
// letter is passed over.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmir::phonetic {

enum class CodeKind { soundex, daitchMokotoff };

// The word's letters made capital A to Z, accented letters as their base letters
// ("ß" as "SS", "æ" as "AE"), every other byte left out.
std::string foldedLetters(std::string_view word);
// The same into `out`, for callers that fold many words: the letters of at most the first
// `room` of them, and how many were written.
std::size_t foldLetters(std::string_view word, char* out, std::size_t room);

// The Soundex code of a word ("R163"), or empty when the word has no letter. H and W do
// not separate letters of equal code, vowels (and Y) do.
std::string soundex(std::string_view word);

// The Daitch-Mokotoff codes of a word ("479465"), without repeats and in ascending
// order; empty when the word has no letter.
std::vector<std::string> daitchMokotoff(std::string_view word);

// The codes of one word in the given kind.
std::vector<std::string> wordCodes(std::string_view word, CodeKind kind);

// A code as a number, for tables keyed by code: unique within its kind.
std::uint32_t codeKey(std::string_view code);

// The code whose codeKey is `key`, for tables that keep codes as numbers.
std::string codeText(CodeKind kind, std::uint32_t key);

// How a code is shown to the user: "D-M 463000" or "Soundex S530".
std::string codeLabel(CodeKind kind, std::string_view code);

}  // namespace tolmir::phonetic
