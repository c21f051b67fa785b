// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/message_area.h"

#include <string>

#include "console/console.h"
#include "input/wait.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr int firstMessageRow = 21;
constexpr int lastMessageRow = 24;
constexpr int blankedColumns = 79;

}  // namespace

void writeMessage(int row, int column, std::string_view text) {
    setColours(7, 0);
    placeCursor(row, column, false, 6, 7);
    writeAtCursor(text, false);
}

void clearMessageArea() {
    const std::string blanks(blankedColumns, ' ');
    for (int row = firstMessageRow; row <= lastMessageRow; ++row) {
        placeCursor(row, 1, false, 6, 7);
        writeAtCursor(blanks, false);
    }
}

void keyPrompt() {
    writeMessage(24, 45, "Hit any key to continue.");
    waitForKeyCode();
    clearMessageArea();
}

}  // namespace tolmir
