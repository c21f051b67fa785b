// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of text a run leaves on the screen at its end (the finishing text, the stop
// message, memory and sort messages, error reports). They are kept as well as drawn, so
// that the program can print them to the normal terminal once it has given the terminal
// back: the full-screen session's alternate screen takes everything it showed with it.

#include <cstddef>
#include <string>
#include <vector>

namespace tolmir {

// Writes each line at the cursor, ending its line, and keeps it.
void writeKeptLines(const std::vector<std::string>& lines);
// The same for lines in the locale's encoding (messages that name files): drawn in code page
// 437, printed to the normal terminal as they are.
void writeKeptLocaleLines(const std::vector<std::string>& lines);
// Keeps a line in the locale's encoding that is not drawn (a report after the last screen).
void keepLocaleLine(const std::string& line);
// Keeps a line that was drawn by other means. `printed`, when not empty, is what the normal
// terminal shows for it afterwards, in the locale's encoding (a line that names a directory
// with letters code page 437 lacks).
void keepLine(std::string line, std::string printed = {});
// The screen was cleared or repainted: what was kept is gone from it.
void forgetKeptLines();
// The kept lines as drawn (cell codes).
const std::vector<std::string>& keptLines();
// The kept lines for the normal terminal: a line's printed form where it has one, else its
// code page 437 glyphs in a UTF-8 locale.
std::vector<std::string> printedKeptLines();

// `text` broken at blanks into lines of at most `width` characters (a longer word is
// cut), for messages longer than a screen line.
std::vector<std::string> wrapText(const std::string& text, std::size_t width);

// Ends the program at once, as a programming error must: the terminal given back, the
// kept lines and then `message` printed to standard error, exit status 1.
[[noreturn]] void endProgramFatally(const std::string& message);

}  // namespace tolmir
