// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code page 437 as a terminal shows it: the Unicode glyph of each of the 256 codes, the way
// back from a typed character, and a readable stand-in for terminals without Unicode.

#include <cstdint>

#include "console/cp437.h"

namespace tolmir {

// The glyph of a code, and the way back from a typed character: cp437ToUnicode and
// unicodeToCp437 (console/cp437.h).

// What a terminal without a UTF-8 locale shows instead: a line-drawing character of the
// terminal's alternate set (`acs` is its VT100 letter, such as 'q' for a horizontal line)
// or, when `acs` is 0, the plain ASCII character `ascii`.
struct FallbackGlyph {
    char ascii = ' ';
    char acs = 0;
};
FallbackGlyph cp437Fallback(std::uint8_t code);

}  // namespace tolmir
