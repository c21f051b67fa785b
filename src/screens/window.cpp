#include "screens/window.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "console/terminal_session.h"
#include "input/pointer.h"
#include "input/poll_input.h"
#include "screens/screen_text.h"

namespace tolmir {
namespace {

struct EdgeGlyphs {
    char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

constexpr EdgeGlyphs kEdges[] = {
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'},
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'},
};

constexpr int kUpScan = 72;
constexpr int kDownScan = 80;
constexpr int kEnter = 13;
constexpr int kEsc = 27;

// Layout errors end the program where they are found, like the menu's hot-key error: the
// message goes at the cursor and then, after the terminal is restored, to standard error.
[[noreturn]] void windowError(const char* message) {
    writeAtCursor(message, true);
    endProgramFatally(message);
}

// Every positioning hides the cursor and keeps its shape.
void moveCursor(int row, int column) {
    const CursorState& cursor = platform().screen.cursor;
    placeCursor(row, column, false, cursor.startLine, cursor.endLine);
}

void writeAt(int row, int column, const std::string& text) {
    moveCursor(row, column);
    writeAtCursor(text, false);
}

std::string padded(const std::string& text, int width) {
    std::string out = text;
    if (static_cast<int>(out.size()) < width) out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

void drawEdge(const WindowSpec& spec, int row, char leftGlyph, char rightGlyph, int width) {
    setColours(spec.frameFg, spec.frameBg);
    std::string edge(1, leftGlyph);
    edge.append(static_cast<std::size_t>(width + 2), kEdges[spec.edgeStyle].horizontal);
    edge.push_back(rightGlyph);
    writeAt(row, spec.left, edge);
}

// The heading over an edge: centred on the window, in its own colours.
void drawHeading(int row, int left, int width, const std::string& text, int fg, int bg) {
    if (text.empty()) return;
    setColours(fg, bg);
    writeAt(row, (2 * left + width + 4 - static_cast<int>(text.size())) / 2, text);
}

void drawItem(const WindowSpec& spec, std::span<const std::string> lines, int item, int width,
              bool highlighted) {
    if (highlighted) {
        setColours(spec.barFg, spec.barBg);
    } else {
        setColours(spec.textFg, spec.textBg);
    }
    writeAt(spec.top + item, spec.left + 2,
            padded(lines[static_cast<std::size_t>(item - 1)], width));
}

std::string hotKeyText(const std::string& line) {
    std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return text;
}

// Each line's hot key is the first character of its capitalised text that no earlier line
// took.
std::vector<char> buildHotKeys(std::span<const std::string> lines) {
    std::vector<char> keys;
    for (const std::string& line : lines) {
        bool found = false;
        for (char ch : hotKeyText(line)) {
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

int runMenu(const WindowSpec& spec, std::span<const std::string> lines, int width,
            ControlBlock& cb) {
    const int n = static_cast<int>(lines.size());
    const std::vector<char> hotKeys = buildHotKeys(lines);
    int current = spec.selection >= 1 && spec.selection <= n ? spec.selection : 1;
    drawItem(spec, lines, current, width, true);

    cb.boxTop = static_cast<std::int16_t>(spec.top + 1);
    cb.boxBottom = static_cast<std::int16_t>(spec.top + n);
    cb.boxLeft = static_cast<std::int16_t>(spec.left + 1);
    cb.boxRight = static_cast<std::int16_t>(spec.left + width);
    confinePointer(cb);
    showPointer();

    auto moveTo = [&](int item) {
        if (item == current) return;
        drawItem(spec, lines, current, width, false);
        current = item;
        drawItem(spec, lines, current, width, true);
    };

    std::string key;
    for (;;) {
        if (terminationRequested()) return -1;
        pollInput(cb, key);
        if (cb.eventCode == 0 && cb.eventChar == 0) continue;
        if (cb.eventLeft != 0) {
            const int row = cb.eventChar;
            const int column = cb.eventCode;
            if (row >= spec.top + 1 && row <= spec.top + n && column >= spec.left + 1 &&
                column <= spec.left + width) {
                moveTo(row - spec.top);
                return current;
            }
            continue;
        }
        if (cb.eventRight != 0) continue;

        int ch = cb.eventChar;
        const int scanCode = cb.eventCode;
        if (ch == 0 || (ch == 224 && scanCode != 0)) {
            if (scanCode == kUpScan && current > 1) moveTo(current - 1);
            if (scanCode == kDownScan && current < n) moveTo(current + 1);
            continue;
        }
        if (ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
        if (ch == kEnter) return current;
        if (ch == kEsc) return -1;
        for (int item = 1; item <= n; ++item) {
            if (static_cast<unsigned char>(hotKeys[static_cast<std::size_t>(item - 1)]) == ch) {
                moveTo(item);
                return current;
            }
        }
    }
}

int waitForKeyCode() {
    std::string key;
    for (;;) {
        if (terminationRequested()) return 0;
        key = readKey();
        if (!key.empty()) return keyCode(key);
    }
}

}  // namespace

int contentWidth(std::span<const std::string> lines, const std::string& title,
                 const std::string& footer) {
    std::size_t width = std::max(title.size(), footer.size());
    for (const std::string& line : lines) width = std::max(width, line.size());
    return static_cast<int>(width);
}

void showWindow(WindowSpec& spec, std::span<const std::string> lines, const std::string& title,
                const std::string& footer, ControlBlock& cb) {
    const int n = static_cast<int>(lines.size());
    if (n < 1) windowError("Error: Windows - text array dimensioned incorrectly");
    const int width = contentWidth(lines, title, footer);
    if (spec.top < 1 || spec.left < 1 || spec.top + n + 1 > 25 || spec.left + width + 3 > 80) {
        windowError("Error: Windows - part of window is off screen");
    }
    if (spec.edgeStyle < 0 || spec.edgeStyle > 2) {
        windowError("Error: Windows - Edge line type incorrect");
    }

    const int entryRow = cursorRow();
    const int entryColumn = cursorColumn();
    const EdgeGlyphs& glyphs = kEdges[spec.edgeStyle];
    drawEdge(spec, spec.top, glyphs.topLeft, glyphs.topRight, width);
    for (int i = 1; i <= n; ++i) {
        setColours(spec.frameFg, spec.frameBg);
        writeAt(spec.top + i, spec.left, std::string(1, glyphs.vertical));
        setColours(spec.textFg, spec.textBg);
        writeAtCursor(" " + padded(lines[static_cast<std::size_t>(i - 1)], width) + " ", false);
        setColours(spec.frameFg, spec.frameBg);
        writeAtCursor(std::string(1, glyphs.vertical), false);
    }
    drawEdge(spec, spec.top + n + 1, glyphs.bottomLeft, glyphs.bottomRight, width);
    drawHeading(spec.top, spec.left, width, title, spec.titleFg, spec.titleBg);
    drawHeading(spec.top + n + 1, spec.left, width, footer, spec.footerFg, spec.footerBg);

    if (spec.mode == 2) {
        spec.selection = static_cast<std::int16_t>(runMenu(spec, lines, width, cb));
    } else if (spec.mode == 1) {
        spec.selection = static_cast<std::int16_t>(waitForKeyCode());
    } else {
        spec.selection = 0;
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

WindowSpec messageWindowSpec() {
    WindowSpec spec;
    spec.mode = 0;
    spec.edgeStyle = 1;
    spec.top = 21;
    spec.frameFg = 14;
    spec.frameBg = 1;
    spec.textFg = 15;
    spec.textBg = 1;
    spec.barFg = 0;
    spec.barBg = 0;
    spec.titleFg = 14;
    spec.titleBg = 1;
    spec.footerFg = 14;
    spec.footerBg = 1;
    return spec;
}

WindowSpec menuWindowSpec() {
    WindowSpec spec;
    spec.mode = 2;
    spec.edgeStyle = 2;
    spec.top = 8;
    spec.frameFg = 14;
    spec.frameBg = 7;
    spec.textFg = 0;
    spec.textBg = 7;
    spec.barFg = 15;
    spec.barBg = 0;
    spec.titleFg = 14;
    spec.titleBg = 7;
    spec.footerFg = 14;
    spec.footerBg = 7;
    spec.selection = 1;
    return spec;
}

std::string menuFooter() {
    return std::string(" <Character> ") + "\x18 \x19 \x11\xC4\xD9" + " or use mouse ";
}

}  // namespace tolmir
