// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Framed text windows: a message that returns at once, one that waits for a key, and the
// numbered menus in which the user picks a line with the cursor keys, a hot key or the
// pointer. The window does not keep what lies under it: callers repaint the screen.

#include <cstdint>
#include <span>
#include <string>

#include "support/control_block.h"

namespace tolmir {

struct WindowSpec {
    std::int16_t mode = 0;       // 2 menu; 1 draw and wait for a key; else draw and return
    std::int16_t edgeStyle = 0;  // 0 blank, 1 single line, 2 double line
    std::int16_t top = 1;        // row of the top edge
    std::int16_t left = 1;       // column of the left edge
    std::int16_t frameFg = 7;
    std::int16_t frameBg = 0;
    std::int16_t textFg = 7;
    std::int16_t textBg = 0;
    std::int16_t barFg = 0;
    std::int16_t barBg = 7;
    std::int16_t titleFg = 7;
    std::int16_t titleBg = 0;
    std::int16_t footerFg = 7;
    std::int16_t footerBg = 0;
    // Menu: the item to start on, then the chosen line (1 to n) or -1 for Esc. Mode 1: the
    // key's code (character, or 256 * scan code for an extended key). Otherwise 0.
    std::int16_t selection = 0;
};

// The widest of the lines, the title and the footer.
int contentWidth(std::span<const std::string> lines, const std::string& title,
                 const std::string& footer);

// Draws the window and acts by its mode; the result is in setup.selection. A window that
// has no lines, lies partly off the screen or has an unknown edge style, and a menu line
// that can get no hot key, are the caller's programming errors: the program ends with
// the message. On return the cursor is where it was (hidden), the box is the whole screen,
// no button is down and the pointer is hidden. A termination signal cancels a menu (-1).
void showWindow(WindowSpec& setup, std::span<const std::string> lines, const std::string& title,
                const std::string& footer, ControlBlock& cb);

// The two windows of the run, filled once at start-up, and the menus' footer.
WindowSpec messageWindowSpec();
WindowSpec menuWindowSpec();
std::string menuFooter();

}  // namespace tolmir
