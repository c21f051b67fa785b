// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one in-memory text screen: 25 rows of 80 cells, each a code page 437 character code
// and an attribute byte (background * 16 + foreground, bit 7 blink). Every console and
// screen service writes and reads this buffer; a backend only shows it.

#include <array>
#include <cstdint>

namespace tolmir {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

struct CursorState {
    int row = 1;  // 1-based
    int column = 1;
    bool visible = false;
    int startLine = 6;  // the cursor's shape as first and last scan line of the cell
    int endLine = 7;
    bool operator==(const CursorState&) const = default;
};

struct ScreenBuffer {
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    std::array<Cell, rows * columns> cells{};
    CursorState cursor;

    // Rows and columns are 1-based; the caller keeps them within the screen.
    Cell& at(int row, int column) { return cells[(row - 1) * columns + (column - 1)]; }
    const Cell& at(int row, int column) const { return cells[(row - 1) * columns + (column - 1)]; }
};

}  // namespace tolmir
