// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How alike two spellings of a surname are: the Jaro-Winkler similarity of their letters
// made capital A to Z without accents (foldedLetters), from 0 (nothing in common) to 1
// (the same letters). Jaro-Winkler was made for surnames in census record linkage: it
// counts two letters swapped as one slip, not two, and weighs a shared beginning, which
// clerks' misspellings rarely change; on names of 16 letters it costs a few hundred steps.

#include <string>
#include <string_view>

namespace tolmir::phonetic {

double likeness(std::string_view a, std::string_view b);

// The likeness in thousandths, as "0.933", independent of the locale.
std::string likenessText(double value);

}  // namespace tolmir::phonetic
