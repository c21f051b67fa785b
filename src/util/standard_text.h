// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program writes to standard output and error. To a file or a pipe it goes as
// the UTF-8 bytes it is, so that a redirected listing is the same on every platform; on
// Windows a console is given it as UTF-16 (WriteConsoleW), which shows every letter
// whatever the console's code page.

#include <cstdio>
#include <string_view>

namespace tolmir {

// Writes `text` to `stream` (stdout or stderr, or a file in tests). False when not all of
// it got there, with errno saying why: EPIPE when the reader of a pipe has gone.
bool writeText(std::FILE* stream, std::string_view text);

// `line` and a line end.
void writeLine(std::FILE* stream, std::string_view line);

}  // namespace tolmir
