#pragma once
// Text at the command line's edges. Names are code page 437 bytes in the database, in
// TOLMIR.DCT and in TOLMIR.PFX; what the command line writes (listings, names in its
// messages) and reads (EDITS files) is UTF-8, unless --encoding cp437 asks for the bytes
// as they are, both ways.

#include <string>
#include <string_view>

#include "util/status.h"

namespace tolmir::cli {

enum class TextEncoding { utf8, cp437 };

// "utf-8" (or "utf8") and "cp437"; anything else is an `invalid` Status.
Status parseEncoding(const std::string& text, TextEncoding* encoding);

// Code page 437 text, such as a name, as the command line writes it.
std::string outwardText(std::string_view cp437, TextEncoding encoding);

// Text the command line has read, as code page 437. What cannot be converted is an
// `invalid` Status naming the character or the bytes, its message made to follow
// "<file> line N: ".
Status inwardText(std::string_view text, TextEncoding encoding, std::string* cp437);

}  // namespace tolmir::cli
