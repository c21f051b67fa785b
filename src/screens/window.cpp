// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/window.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/platform.h"
#include "input/pointer.h"
#include "input/poll_input.h"
#include "input/wait.h"
#include "screens/kept_lines.h"
#include "util/letter_case.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

struct EdgeGlyphs {
    char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

constexpr EdgeGlyphs edgeStyles[] = {
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'},
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'},
};

// Layout errors end the program where they are found, like the menu's hot-key error: the
// message goes at the cursor and then, after the terminal is restored, to standard error.
[[noreturn]] void windowError(const char* message) {
    writeAtCursor(message, true);
    endProgramFatally(message);
}

// Fills short text with blanks so that colours cover the full width of a row. Longer text is not
// cut, so callers pass a width taken from contentWidth.
std::string padded(const std::string& text, int width) {
    std::string out = text;
    if (static_cast<int>(out.size()) < width) out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

void drawEdge(const WindowSpec& setup, int row, char leftGlyph, char rightGlyph, int width) {
    setColours(setup.frameFg, setup.frameBg);
    std::string edge(1, leftGlyph);
    edge.append(static_cast<std::size_t>(width + 2), edgeStyles[setup.edgeStyle].horizontal);
    edge.push_back(rightGlyph);
    writeAt(row, setup.left, edge);
}

// The heading over an edge: centred on the window, in its own colours.
void drawHeading(int row, int left, int width, const std::string& text, int fg, int bg) {
    if (text.empty()) return;
    setColours(fg, bg);
    // With left 10, width 20 and a text of 6 characters the column is (20 + 24 - 6) / 2 = 19,
    // which leaves 9 columns of the window's 24 on each side.
    writeAt(row, (2 * left + width + 4 - static_cast<int>(text.size())) / 2, text);
}

// Repaints only the text of one line, between its two blank columns, so the bar can move without
// redrawing the window. `item` counts from 1.
void drawItem(const WindowSpec& setup, std::span<const std::string> lines, int item, int width,
              bool highlighted) {
    if (highlighted) {
        setColours(setup.barFg, setup.barBg);
    } else {
        setColours(setup.textFg, setup.textBg);
    }
    writeAt(setup.top + item, setup.left + 2,
            padded(lines[static_cast<std::size_t>(item - 1)], width));
}

std::string hotKeyText(const std::string& line) {
    // For a line of blanks find_first_not_of gives npos, which min turns into the line's length.
    // The result is then empty, and such a line can get no hot key.
    return capitals(line.substr(std::min(line.find_first_not_of(' '), line.size())));
}

// Each line's hot key is the first character of its capitalised text that no earlier line
// took.
std::vector<char> buildHotKeys(std::span<const std::string> lines) {
    std::vector<char> keys;
    for (const std::string& line : lines) {
        bool found = false;
        for (char ch : hotKeyText(line)) {
            // "Save" followed by "Sort" gives S and O, since S is already taken. Only leading
            // blanks were dropped, so a blank inside the text can become a key too.
            if (std::find(keys.begin(), keys.end(), ch) == keys.end()) {
                keys.push_back(ch);
                found = true;
                break;
            }
        }
        if (!found) windowError("Error: Windows - No unique character");
    }
    return keys;
}

// A menu on the screen, its current item highlighted. An event's answer is the item
// chosen, -1 for none, or 0 while the menu goes on.
struct MenuRun {
    const WindowSpec& setup;
    std::span<const std::string> lines;
    int width;
    int n;
    std::vector<char> hotKeys;
    int current;

    void moveTo(int item) {
        if (item == current) return;
        drawItem(setup, lines, current, width, false);
        current = item;
        drawItem(setup, lines, current, width, true);
    }

    int press(const ControlBlock& cb) {
        const int row = cb.eventChar;
        const int column = cb.eventCode;
        if (row >= setup.top + 1 && row <= setup.top + n && column >= setup.left + 1 &&
            column <= setup.left + width) {
            moveTo(row - setup.top);
            return current;
        }
        return 0;
    }

    int key(const ControlBlock& cb) {
        int ch = cb.eventChar;
        const int scanCode = cb.eventCode;
        if (ch == 0 || (ch == 224 && scanCode != 0)) {
            if (scanCode == scan::up && current > 1) moveTo(current - 1);
            if (scanCode == scan::down && current < n) moveTo(current + 1);
            return 0;
        }
        if (ch >= 0 && ch < 256) ch = capitalOf(static_cast<std::uint8_t>(ch));
        if (ch == chars::enter) return current;
        if (ch == chars::esc) return -1;
        for (int item = 1; item <= n; ++item) {
            if (static_cast<unsigned char>(hotKeys[static_cast<std::size_t>(item - 1)]) == ch) {
                moveTo(item);
                return current;
            }
        }
        return 0;
    }
};

int runMenu(const WindowSpec& setup, std::span<const std::string> lines, int width,
            ControlBlock& cb) {
    const int n = static_cast<int>(lines.size());
    MenuRun menu{setup,
                 lines,
                 width,
                 n,
                 buildHotKeys(lines),
                 setup.selection >= 1 && setup.selection <= n ? setup.selection : 1};
    drawItem(setup, lines, menu.current, width, true);

    cb.boxTop = static_cast<std::int16_t>(setup.top + 1);
    cb.boxBottom = static_cast<std::int16_t>(setup.top + n);
    cb.boxLeft = static_cast<std::int16_t>(setup.left + 1);
    cb.boxRight = static_cast<std::int16_t>(setup.left + width);
    confinePointer(cb);
    showPointer();
    ignoreEarlierPresses();

    std::string key;
    for (;;) {
        if (stopSignal() != 0) return -1;
        pollInput(cb, key);
        if (cb.eventCode == 0 && cb.eventChar == 0) continue;
        if (cb.eventRight != 0 && cb.eventLeft == 0) continue;
        const int answer = cb.eventLeft != 0 ? menu.press(cb) : menu.key(cb);
        if (answer != 0) return answer;
    }
}

}  // namespace

int contentWidth(std::span<const std::string> lines, const std::string& title,
                 const std::string& footer) {
    std::size_t width = std::max(title.size(), footer.size());
    for (const std::string& line : lines) width = std::max(width, line.size());
    return static_cast<int>(width);
}

void showWindow(WindowSpec& setup, std::span<const std::string> lines, const std::string& title,
                const std::string& footer, ControlBlock& cb) {
    const int n = static_cast<int>(lines.size());
    if (n < 1) windowError("Error: Windows - text array dimensioned incorrectly");
    const int width = contentWidth(lines, title, footer);
    if (setup.top < 1 || setup.left < 1 || setup.top + n + 1 > 25 || setup.left + width + 3 > 80) {
        windowError("Error: Windows - part of window is off screen");
    }
    if (setup.edgeStyle < 0 || setup.edgeStyle > 2) {
        windowError("Error: Windows - Edge line type incorrect");
    }

    const int entryRow = cursorRow();
    const int entryColumn = cursorColumn();
    const EdgeGlyphs& glyphs = edgeStyles[setup.edgeStyle];
    drawEdge(setup, setup.top, glyphs.topLeft, glyphs.topRight, width);
    for (int i = 1; i <= n; ++i) {
        setColours(setup.frameFg, setup.frameBg);
        writeAt(setup.top + i, setup.left, std::string(1, glyphs.vertical));
        setColours(setup.textFg, setup.textBg);
        writeAtCursor(" " + padded(lines[static_cast<std::size_t>(i - 1)], width) + " ", false);
        setColours(setup.frameFg, setup.frameBg);
        writeAtCursor(std::string(1, glyphs.vertical), false);
    }
    drawEdge(setup, setup.top + n + 1, glyphs.bottomLeft, glyphs.bottomRight, width);
    drawHeading(setup.top, setup.left, width, title, setup.titleFg, setup.titleBg);
    drawHeading(setup.top + n + 1, setup.left, width, footer, setup.footerFg, setup.footerBg);

    if (setup.mode == 2) {
        setup.selection = static_cast<std::int16_t>(runMenu(setup, lines, width, cb));
    } else if (setup.mode == 1) {
        setup.selection = static_cast<std::int16_t>(waitForKeyCode());
    } else {
        setup.selection = 0;
    }

    moveCursor(entryRow, entryColumn);
    cb.boxTop = 1;
    cb.boxLeft = 1;
    cb.boxBottom = 25;
    cb.boxRight = 80;
    confinePointer(cb);
    waitButtonsReleased();
    hidePointer();
}

// With its top on row 21 this window has room for at most three lines. `left` keeps its default of
// 1 unless the caller sets it.
WindowSpec messageWindowSpec() {
    WindowSpec setup;
    setup.mode = 0;
    setup.edgeStyle = 1;
    setup.top = 21;
    setup.frameFg = 14;
    setup.frameBg = 1;
    setup.textFg = 15;
    setup.textBg = 1;
    setup.barFg = 0;
    setup.barBg = 0;
    setup.titleFg = 14;
    setup.titleBg = 1;
    setup.footerFg = 14;
    setup.footerBg = 1;
    return setup;
}

WindowSpec menuWindowSpec() {
    WindowSpec setup;
    setup.mode = 2;
    setup.edgeStyle = 2;
    setup.top = 8;
    setup.frameFg = 14;
    setup.frameBg = 7;
    setup.textFg = 0;
    setup.textBg = 7;
    setup.barFg = 15;
    setup.barBg = 0;
    setup.titleFg = 14;
    setup.titleBg = 7;
    setup.footerFg = 14;
    setup.footerBg = 7;
    setup.selection = 1;
    return setup;
}

// The text is 34 characters long, so a menu with this footer is at least 38 columns wide and its
// left edge can be at column 43 at most.
std::string menuFooter() {
    return std::string(" <Character> ") + "\x18 \x19 \x11\xC4\xD9" + " or use mouse ";
}

}  // namespace tolmir
