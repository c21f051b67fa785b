// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_colours.h"

namespace tolmir {
namespace {

// The PC numbers its colours blue-green-red, curses red-green-blue.
constexpr short cursesOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

short cursesColour(int pcColour) {
    return static_cast<short>(cursesOrder[pcColour & 7] + ((pcColour & 8) ? 8 : 0));
}

TerminalColours::TerminalColours(bool hasColours, int colours, int pairs) {
    if (hasColours && colours >= 16 && pairs > 16 * 8) {
        mode_ = Mode::sixteen;
    } else if (hasColours && colours >= 8 && pairs >= 8 * 8) {
        mode_ = Mode::eight;
    } else {
        mode_ = Mode::none;
    }
}

int TerminalColours::pairCount() const {
    switch (mode_) {
        case Mode::sixteen:
            return 16 * 8;
        case Mode::eight:
            return 8 * 8 - 1;
        case Mode::none:
            break;
    }
    return 0;
}

TerminalColours::PairColours TerminalColours::pairColours(int pair) const {
    if (mode_ == Mode::eight) return {cursesColour((pair % 8) ^ 7), cursesColour(pair / 8)};
    int index = pair - 1;
    return {cursesColour(index % 16), cursesColour(index / 16)};
}

TerminalColours::Style TerminalColours::style(std::uint8_t attr) const {
    int foreground = attr & 0x0F;
    int background = (attr >> 4) & 0x07;
    Style style;
    style.blink = (attr & 0x80) != 0;
    switch (mode_) {
        case Mode::sixteen:
            style.pair = static_cast<short>(1 + background * 16 + foreground);
            break;
        case Mode::eight:
            // 64 pairs with pair 0 fixed as grey on black: numbered so that grey on black
            // falls on 0.
            style.pair = static_cast<short>(background * 8 + ((foreground & 7) ^ 7));
            style.bold = (foreground & 8) != 0;
            break;
        case Mode::none:
            style.bold = (foreground & 8) != 0;
            style.reverse = background != 0;
            break;
    }
    return style;
}

}  // namespace tolmir
