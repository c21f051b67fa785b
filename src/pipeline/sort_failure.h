// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the run shows when one of its sorts of the name table fails: the store's code as
// a line of text, then an empty line and the key prompt.

#include <cstdint>
#include <string>
#include <vector>

namespace tolmir {

// "Array unsuitable for sorting." for -1, ... "Unidentified error in sorting." for any
// other code.
std::string sortFailureText(std::int16_t code);

// The three lines: the text for the code, "", "Hit any key to continue.".
std::vector<std::string> sortFailureLines(std::int16_t code);

}  // namespace tolmir
