#pragma once
// The glyphs of code page 437, the character set of every cell of the screen.

#include <cstdint>
#include <string>
#include <string_view>

namespace tolmir {

// The Unicode character that shows the cell code `code`.
char32_t cp437ToUnicode(std::uint8_t code);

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

}  // namespace tolmir
