// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC's sixteen text colours on a terminal that can change its own: the screens are
// drawn in the PC's palette (a grey of #aaaaaa, not the #e5e5e5 of some defaults), and the
// terminal's own colours are put back on every way out. The bytes are made here; the
// session writes them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolmir {

// The colour specifications (as the terminal answered, "rgb:cdcd/0000/0000") of terminal
// colours 0 to 15.
using TerminalPalette = std::array<std::string, 16>;

// The answers to the OSC 4 queries of colours 0 to 15 in `answers`, whatever else is among
// them; nothing unless every one of the sixteen is there.
std::optional<TerminalPalette> parsePaletteAnswers(std::string_view answers);

// The queries of colours 0 to 15, then a request for the device attributes, which every
// terminal of this kind answers: its answer marks the end of the palette's.
std::string paletteQueries();
// True once `answers` holds the answer to the device attributes request.
bool paletteQueriesAnswered(std::string_view answers);

// Sets terminal colours 0 to 15 to the PC's palette (terminal colour cursesColour(n) to PC
// colour n) by OSC 4.
std::string pcPaletteBytes();
// Sets them back to `palette`.
std::string paletteRestoreBytes(const TerminalPalette& palette);

// The PC's palette through the terminal description's initc, for a terminal that changes
// its colours but does not tell them: `initc` as terminfo has it. Empty when it cannot be
// expanded.
std::string pcPaletteBytesByInitc(const char* initc);

}  // namespace tolmir
