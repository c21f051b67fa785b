// SPDX-License-Identifier: GPL-3.0-or-later
#include "doubles/screen_dump.h"

#include <algorithm>

#include "console/cp437.h"

namespace tolmir {

std::string cellText(const ScreenBuffer& screen, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length && c <= ScreenBuffer::columns; ++c) {
        out += static_cast<char>(screen.at(row, c).ch);
    }
    return out;
}

std::string dumpRow(const ScreenBuffer& screen, int row) {
    std::string codes = cellText(screen, row, 1, ScreenBuffer::columns);
    std::replace(codes.begin(), codes.end(), '\xFF', ' ');
    std::replace(codes.begin(), codes.end(), '\0', ' ');
    codes.erase(codes.find_last_not_of(' ') + 1);
    return cp437ToUtf8(codes);
}

std::string dumpRows(const ScreenBuffer& screen, int top, int bottom) {
    std::string out;
    for (int row = std::max(top, 1); row <= std::min(bottom, ScreenBuffer::rows); ++row) {
        out += dumpRow(screen, row);
        out += '\n';
    }
    return out;
}

std::string dumpScreen(const ScreenBuffer& screen) {
    return dumpRows(screen, 1, ScreenBuffer::rows);
}

std::string dumpAttributes(const ScreenBuffer& screen) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int row = 1; row <= ScreenBuffer::rows; ++row) {
        for (int column = 1; column <= ScreenBuffer::columns; ++column) {
            const std::uint8_t attr = screen.at(row, column).attr;
            out += hexDigits[attr >> 4];
            out += hexDigits[attr & 15];
        }
        out += '\n';
    }
    return out;
}

}  // namespace tolmir
