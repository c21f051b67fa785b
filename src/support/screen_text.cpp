// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "console/platform.h"
#include "support/library_error.h"
#include "support/screen_services.h"

namespace tolmir {

namespace {

constexpr int screenCells = ScreenBuffer::rows * ScreenBuffer::columns;
constexpr std::size_t readLimit = 1024;

// The cell (boxTop, boxLeft) as an index into the screen, or -1 when it is off the screen.
int startCell(const ControlBlock& cb) {
    if (cb.boxTop < 1 || cb.boxTop > ScreenBuffer::rows || cb.boxLeft < 1 ||
        cb.boxLeft > ScreenBuffer::columns) {
        return -1;
    }
    return (cb.boxTop - 1) * ScreenBuffer::columns + (cb.boxLeft - 1);
}

}  // namespace

void writeText(const ControlBlock& cb, std::string_view text) {
    libraryErrorCode() = 0;
    int cell = startCell(cb);
    if (cell < 0) return;
    auto& cells = platform().screen.cells;
    for (char ch : text) {
        if (cell >= screenCells) break;
        Cell& target = cells[static_cast<std::size_t>(cell++)];
        target.ch = static_cast<std::uint8_t>(ch);
        if (cb.textAttr != 0) target.attr = static_cast<std::uint8_t>(cb.textAttr);
    }
}

std::string readScreenText(const ControlBlock& cb) {
    libraryErrorCode() = 0;
    std::string out;
    const int first = startCell(cb);
    if (first < 0 || cb.textLength <= 0) return out;
    const bool pairs = cb.readMode != 1 && cb.readMode != 2;
    const std::size_t wanted = static_cast<std::size_t>(cb.textLength) * (pairs ? 2 : 1);
    if (wanted > readLimit) libraryErrorCode() = -1;
    const auto& cells = platform().screen.cells;
    for (int cell = first; cell < first + cb.textLength && cell < screenCells; ++cell) {
        const Cell& c = cells[static_cast<std::size_t>(cell)];
        if (cb.readMode != 2) out += static_cast<char>(c.ch);
        if (cb.readMode != 1) out += static_cast<char>(c.attr);
    }
    if (out.size() > readLimit) out.resize(readLimit);
    return out;
}

int screenCharAt(int row, int column) {
    if (row < 1 || row > ScreenBuffer::rows || column < 1 || column > ScreenBuffer::columns) {
        return 0;
    }
    return platform().screen.at(row, column).ch;
}

}  // namespace tolmir
