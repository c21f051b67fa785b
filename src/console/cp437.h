// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The glyphs of code page 437, the character set of every cell of the screen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolmir {

// The Unicode character that shows the cell code `code`.
char32_t cp437ToUnicode(std::uint8_t code);

// Appends the character `c` (below U+10000) in UTF-8.
void appendUtf8(std::string& out, char32_t c);

// `text` (cell codes) as UTF-8.
std::string cp437ToUtf8(std::string_view text);

// The code whose glyph is `ch`, for typed characters: printable ASCII and the glyphs of
// 128-255 (U+00A0 gives 255). -1 when code page 437 has no such character.
int unicodeToCp437(char32_t ch);

// Text of the system's own world (a path, a message naming one) in the locale's encoding,
// as cell codes: a character code page 437 lacks, or a byte the locale cannot read, is "?".
std::string localeToCp437(std::string_view text);

// Cell codes (typed text) in the locale's encoding, for use as a path; a character the
// locale cannot write is "?".
std::string cp437ToLocale(std::string_view text);

// Code page 437 text as UTF-8 for a file or a pipe: the screen's glyphs, except that 0
// and 255, which the screen shows as blanks, are U+0000 and U+00A0, so that every code
// comes back as itself through utf8ToCp437.
std::string cp437TextToUtf8(std::string_view text);

// Why UTF-8 text could not become code page 437: at byte `offset`, either bytes that are
// not UTF-8 (`length` of them) or the character `character` (`length` bytes), which has
// no code page 437 form.
struct Utf8Fault {
    enum class Kind { notUtf8, noCode };
    Kind kind = Kind::notUtf8;
    std::size_t offset = 0;
    std::size_t length = 0;
    char32_t character = 0;
};

// UTF-8 text as code page 437: ASCII as itself, every other character by the code whose
// glyph it is (U+00A0 gives 255). False at the first fault, which *fault describes.
bool utf8ToCp437(std::string_view text, std::string* out, Utf8Fault* fault);

}  // namespace tolmir
