// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 16 PC text colours on a curses terminal. With 16 or more colours every foreground
// and background has its own pair; with 8, bright foregrounds are the dark colour in bold;
// without colour, a coloured background shows as reverse video.

#include <cstdint>

namespace tolmir {

class TerminalColours {
  public:
    // `colours` and `pairs` are what the terminal offers (COLORS, COLOR_PAIRS).
    TerminalColours(bool hasColours, int colours, int pairs);
    TerminalColours() : TerminalColours(false, 0, 0) {}

    // Pairs 1..pairCount() are the ones to set up; 0 when colour is not used.
    int pairCount() const;
    struct PairColours {
        short foreground;
        short background;
    };
    PairColours pairColours(int pair) const;

    // How a cell with this attribute byte is shown.
    struct Style {
        short pair = 0;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        bool operator==(const Style&) const = default;
    };
    Style style(std::uint8_t attr) const;

  private:
    enum class Mode { none, eight, sixteen };
    Mode mode_;
};

// The curses colour number of a PC colour (0-15) on a terminal with 16 colours.
short cursesColour(int pcColour);

}  // namespace tolmir
