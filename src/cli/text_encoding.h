// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text at the command line's edges. Names are code page 437 bytes in the database, in
// TOLMIR.DCT and in TOLMIR.PFX; what the command line writes (listings, names in its
// messages) and reads (EDITS files) is UTF-8, unless --encoding cp437 asks for the bytes
// as they are, both ways. --encoding windows-1252 reads EDITS saved by Windows editors
// in their "ANSI" code page; what is written stays UTF-8 then.

#include <cstddef>
#include <string>
#include <string_view>

#include "util/status.h"

namespace tolmir::cli {

enum class TextEncoding { utf8, cp437, windows1252 };

// "utf-8" (or "utf8"), "cp437" and "windows-1252" (or "cp1252"; "latin-1" and
// "iso-8859-1" name it too, as Windows and the web take them: the two differ only in
// 0x80-0x9F, which ISO-8859-1 gives to control codes no name can hold); anything else is
// an `invalid` Status.
Status parseEncoding(const std::string& text, TextEncoding* encoding);

// Code page 437 text, such as a name, as the command line writes it.
std::string outwardText(std::string_view cp437, TextEncoding encoding);

// Code page 437 text the user gave (a NAME, an action word), as a message shows it: at
// most 40 characters, with "..." after when there were more, and each control code
// (below 32, and 127) as \xNN, so that an echo is short and never upsets the terminal.
std::string shownInput(std::string_view cp437, TextEncoding encoding);

// Text the command line has read, as code page 437. What cannot be converted is an
// `invalid` Status naming the character or the bytes, its message made to follow
// "<file> line N: "; `column` is where `text` begins in its line (from 0), for the
// message. A character that becomes a control code (below 32, or 127) is refused too:
// a name never holds one, and a tab or a line end would split what the user wrote.
Status inwardText(std::string_view text, TextEncoding encoding, std::string* cp437,
                  std::size_t column = 0);

}  // namespace tolmir::cli
