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

}  // namespace tolmir
