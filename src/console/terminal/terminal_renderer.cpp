// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_renderer.h"

#include <curses.h>
#include <langinfo.h>

#include <cstdio>
#include <cstring>

#include "console/terminal/terminal_glyphs.h"

namespace tolmir {

void TerminalRenderer::prepare() {
    const char* codeset = nl_langinfo(CODESET);
    unicode_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    bool colour = has_colors();
    if (colour) start_color();
    colours_ = TerminalColours(colour, COLORS, COLOR_PAIRS);
    for (int pair = 1; pair <= colours_.pairCount(); ++pair) {
        auto colours = colours_.pairColours(pair);
        init_pair(static_cast<short>(pair), colours.foreground, colours.background);
    }
    shownValid_ = false;
    cursorMode_ = -1;
}

bool TerminalRenderer::fits() const {
    return LINES >= ScreenBuffer::rows && COLS >= ScreenBuffer::columns;
}

void TerminalRenderer::draw(const ScreenBuffer& screen) {
    if (!fits()) {
        shown_ = screen;
        haveScreen_ = true;
        drawNotice();
        return;
    }
    // An idle program presents the same screen over and over: that costs one comparison.
    if (shownValid_ && screen.cells == shown_.cells && screen.cursor == shown_.cursor) return;
    for (int row = 1; row <= ScreenBuffer::rows; ++row) {
        for (int column = 1; column <= ScreenBuffer::columns; ++column) {
            const Cell& cell = screen.at(row, column);
            if (shownValid_ && shown_.at(row, column) == cell) continue;
            drawCell(row, column, cell);
        }
    }
    shown_ = screen;
    shownValid_ = true;
    haveScreen_ = true;
    placeCursor(screen.cursor);
    refresh();
}

void TerminalRenderer::redrawAll() {
    shownValid_ = false;
    cursorMode_ = -1;
    clear();
    if (haveScreen_) {
        ScreenBuffer screen = shown_;
        draw(screen);
    } else {
        refresh();
    }
}

void TerminalRenderer::drawCell(int row, int column, const Cell& cell) {
    TerminalColours::Style style = colours_.style(cell.attr);
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.reverse) attrs |= A_REVERSE;
    // The last cell of the screen answers ERR (the cursor cannot move past it) but is drawn.
    if (unicode_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, attrs, style.pair, nullptr);
        mvadd_wch(row - 1, column - 1, &cc);
    } else {
        FallbackGlyph glyph = cp437Fallback(cell.ch);
        chtype ch = glyph.acs != 0 ? NCURSES_ACS(glyph.acs)
                                   : static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
        mvaddch(row - 1, column - 1, ch | attrs | static_cast<chtype>(COLOR_PAIR(style.pair)));
    }
}

void TerminalRenderer::drawNotice() {
    shownValid_ = false;
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Please enlarge this window to 80 x 25 (it is %d x %d).", COLS,
                  LINES);
    mvaddnstr(0, 0, text, COLS);
    setCursorMode(0);
    refresh();
}

void TerminalRenderer::placeCursor(const CursorState& cursor) {
    if (!cursor.visible) {
        setCursorMode(0);
        return;
    }
    // A cursor of half the cell or more is the insert shape: the terminal's block cursor.
    setCursorMode(cursor.endLine - cursor.startLine >= 3 ? 2 : 1);
    move(cursor.row - 1, cursor.column - 1);
}

void TerminalRenderer::setCursorMode(int mode) {
    if (mode == cursorMode_) return;
    // Terminals that lack the requested shape still get the cursor shown.
    if (curs_set(mode) == ERR && mode == 2) curs_set(1);
    cursorMode_ = mode;
}

}  // namespace tolmir
