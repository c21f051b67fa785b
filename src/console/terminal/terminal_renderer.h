// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the screen buffer into the curses screen at the top left, sending only the cells
// that changed since the last frame. A terminal smaller than 80 x 25 shows a request to
// enlarge it instead, until it is large enough.

#include "console/screen_buffer.h"
#include "console/terminal/terminal_colours.h"

namespace tolmir {

class TerminalRenderer {
  public:
    // After the session has started: colour pairs and the choice between Unicode glyphs and
    // the line-drawing fallback.
    void prepare();

    // Shows `screen` and its cursor.
    void draw(const ScreenBuffer& screen);
    // Draws every cell of the last screen again (after a resize or a resume).
    void redrawAll();
    // The terminal holds the whole screen (else it shows the request to enlarge it).
    bool fits() const;

  private:
    void drawCell(int row, int column, const Cell& cell);
    void drawNotice();
    void placeCursor(const CursorState& cursor);
    void setCursorMode(int mode);

    TerminalColours colours_;
    bool unicode_ = true;
    ScreenBuffer shown_;  // what the terminal shows, valid when shownValid_
    bool shownValid_ = false;
    bool haveScreen_ = false;  // draw() has been called at least once
    int cursorMode_ = -1;      // the last curs_set value, -1 unknown
};

}  // namespace tolmir
