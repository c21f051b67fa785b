// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "console/frames.h"
#include "console/idle_wait.h"
#include "console/key_codes.h"
#include "console/platform.h"
#include "util/stop_signals.h"

namespace tolmir {

namespace {

ScreenBuffer& screen() {
    return platform().screen;
}
CursorState& cursor() {
    return platform().screen.cursor;
}

// The next key or paste, or false. Pointer events ahead of it are taken into the kept
// pointer state, so that a keyboard loop never stalls behind them.
bool peekKey(InputEvent* event, int timeoutMs) {
    Platform& p = platform();
    while (p.backend->peekEvent(event, timeoutMs)) {
        if (event->type != InputEvent::Type::pointer) return true;
        trackPointerEvent(p.pointer, event->pointer);
        p.backend->popEvent();
    }
    return false;
}

// A key as readKey gives it.
std::string keyText(const KeyEvent& key) {
    if (key.scanCode == 0 && key.charCode == 0)
        return std::string(1, '\0') + static_cast<char>(scan::ctrlBreak);
    // 224 with a scan code marks the grey keys of an enhanced keyboard; they read like the
    // keypad ones. Without a scan code it is the character 224 typed on the keypad.
    if (key.charCode == 0 || (key.charCode == 224 && key.scanCode != 0)) {
        return std::string(1, '\0') + static_cast<char>(key.scanCode);
    }
    return std::string(1, static_cast<char>(key.charCode));
}

}  // namespace

int colourAttribute(int foreground, int background) {
    const int blink = (foreground & 16) != 0 ? 0x80 : 0;
    return blink | ((background & 7) << 4) | (foreground & 15);
}

void setColours(int foreground, int background) {
    platform().attribute = static_cast<std::uint8_t>(colourAttribute(foreground, background));
}

int currentAttribute() {
    return platform().attribute;
}

void clearScreen() {
    const Cell blank{' ', platform().attribute};
    screen().cells.fill(blank);
    cursor().row = 1;
    cursor().column = 1;
}

void placeCursor(int row, int column, bool visible, int startLine, int endLine) {
    CursorState& c = cursor();
    c.row = std::clamp(row, 1, ScreenBuffer::rows);
    c.column = std::clamp(column, 1, ScreenBuffer::columns);
    c.visible = visible;
    c.startLine = startLine;
    c.endLine = endLine;
}

int cursorRow() {
    return cursor().row;
}
int cursorColumn() {
    return cursor().column;
}

void writeAtCursor(std::string_view text, bool endLine) {
    CursorState& c = cursor();
    const std::uint8_t attr = platform().attribute;
    for (char ch : text) {
        screen().at(c.row, c.column) = Cell{static_cast<std::uint8_t>(ch), attr};
        if (c.column < ScreenBuffer::columns) {
            ++c.column;
        } else if (c.row < ScreenBuffer::rows) {
            c.column = 1;
            ++c.row;
        }
        // On the last cell of the screen the cursor stays: nothing scrolls.
    }
    if (endLine) {
        c.column = 1;
        c.row = std::min(c.row + 1, ScreenBuffer::rows);
    }
}

void moveCursor(int row, int column, bool visible) {
    const CursorState& c = cursor();
    placeCursor(row, column, visible, c.startLine, c.endLine);
}

void writeAt(int row, int column, std::string_view text) {
    moveCursor(row, column);
    writeAtCursor(text, false);
}

bool readLine(std::string* line) {
    line->clear();
    // A paste is typed, but for its line breaks and tabs: a pasted line must not end it.
    std::deque<int> pasted;
    for (;;) {
        if (stopSignal() != 0) return false;
        int code = 0;
        if (!pasted.empty()) {
            code = pasted.front();
            pasted.pop_front();
        } else {
            std::vector<int> paste;
            code = keyCode(readKeyOrPaste(&paste));
            for (int c : paste) {
                if (c != chars::enter && c != chars::lineFeed && c != chars::tab)
                    pasted.push_back(c);
            }
        }
        // A character without a code page 437 form is not silently lost.
        if (code == keyCodeOf(scan::unknown)) tone(999, 1);
        if (code == 0 || code >= 256) continue;  // nothing yet, or an extended key
        const auto ch = static_cast<std::uint8_t>(code);
        if (ch == 13) return true;
        if (ch == 8) {
            if (line->empty()) continue;
            line->pop_back();
            CursorState& c = cursor();
            if (c.column > 1) {
                --c.column;
            } else if (c.row > 1) {
                c.column = ScreenBuffer::columns;
                --c.row;
            }
            screen().at(c.row, c.column) = Cell{' ', platform().attribute};
            continue;
        }
        if (ch < 32) continue;
        const std::string typed(1, static_cast<char>(ch));
        *line += typed;
        writeAtCursor(typed, false);
    }
}

std::string readKey() {
    return readKeyOrPaste(nullptr);
}

std::string readKeyOrPaste(std::vector<int>* pasted) {
    Platform& p = platform();
    InputEvent event;
    if (!peekKey(&event, 0) && !waitIdle([&](int timeoutMs) { return peekKey(&event, timeoutMs); }))
        return {};
    p.backend->popEvent();
    if (event.type == InputEvent::Type::paste && pasted != nullptr) {
        for (const KeyEvent& key : event.pasted) pasted->push_back(keyCode(keyText(key)));
        return {};
    }
    return keyText(event.key);
}

int keyCode(std::string_view key) {
    if (key.empty()) return 0;
    if (key[0] == '\0' && key.size() > 1) return 256 * static_cast<std::uint8_t>(key[1]);
    return static_cast<std::uint8_t>(key[0]);
}

void tone(int frequency, int ticks) {
    Platform& p = platform();
    // The beep and its pause belong to what the screen shows now.
    presentScreen(Frame::mustShow);
    // A tick is 1/18.2 s; a terminal has only its bell, and the pause after it.
    const int milliseconds = std::max(ticks, 1) * 10000 / 182;
    if (p.backend->sound(frequency, milliseconds)) return;
    p.backend->bell();
    if (ticks > 0) p.clock->waitTicks(static_cast<std::uint32_t>(ticks));
}

}  // namespace tolmir
