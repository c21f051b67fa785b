// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>

#include "console/platform.h"
#include "support/library_error.h"
#include "support/screen_geometry.h"
#include "support/screen_services.h"

namespace tolmir {

namespace {

// Top-left, top-right, bottom-left, bottom-right, top, left, bottom, right.
using Glyphs = std::array<std::uint8_t, 8>;

constexpr Glyphs glyphSets[7] = {
    {218, 191, 192, 217, 196, 179, 196, 179}, {201, 187, 200, 188, 205, 186, 205, 186},
    {213, 184, 212, 190, 205, 179, 205, 179}, {214, 183, 211, 189, 196, 186, 196, 186},
    {219, 219, 219, 219, 223, 221, 220, 222}, {220, 220, 223, 223, 220, 221, 223, 222},
    {219, 219, 219, 219, 223, 219, 220, 219},
};

enum Glyph { topLeft, topRight, bottomLeft, bottomRight, top, left, bottom, right };

Glyphs glyphsFor(int style) {
    if (style >= 1 && style <= 7) return glyphSets[style - 1];
    Glyphs same{};
    same.fill(style > 7 ? static_cast<std::uint8_t>(style & 0xFF) : ' ');
    return same;
}

// A rectangle of cells, 0-based and inclusive.
struct Area {
    int top, bottom, left, right;
};

class BoxPainter {
  public:
    explicit BoxPainter(const ControlBlock& cb)
        : rows_(screenRowsOf(cb)), columns_(screenColumnsOf(cb)) {}

    void put(int row, int column, std::uint8_t ch, std::uint8_t attr) {
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
        platform().screen.at(row + 1, column + 1) = Cell{ch, attr};
    }

    // A shadow band that would cross an edge of the screen is not drawn at all.
    void shade(const Area& a, std::uint8_t attr) {
        if (a.top < 0 || a.left < 0 || a.bottom >= rows_ || a.right >= columns_) return;
        for (int r = a.top; r <= a.bottom; ++r) {
            for (int c = a.left; c <= a.right; ++c) platform().screen.at(r + 1, c + 1).attr = attr;
        }
    }

  private:
    int rows_;
    int columns_;
};

void drawShadow(const ControlBlock& cb, BoxPainter& painter, const Area& box) {
    if (cb.shadowAttr == 0 || cb.shadowSide < 0 || cb.shadowSide > 3) return;
    static constexpr int shadowSides[4] = {9, 10, 5, 6};  // right 1, left 2, above 4, below 8
    const int sides = shadowSides[cb.shadowSide];
    const bool toLeft = (sides & 2) != 0;
    const bool above = (sides & 4) != 0;
    const int width = cb.shadowWidth > 0 ? cb.shadowWidth : 0;
    const int height = cb.shadowHeight > 0 ? cb.shadowHeight : 0;
    const auto attr = static_cast<std::uint8_t>(cb.shadowAttr);

    if (height > 0) {
        const int shift = toLeft ? -width : width;
        const int first = above ? box.top - height : box.bottom + 1;
        painter.shade({first, first + height - 1, box.left + shift, box.right + shift}, attr);
    }
    if (width > 0) {
        const int shift = above ? -height : height;
        const int first = toLeft ? box.left - width : box.right + 1;
        painter.shade({box.top + shift, box.bottom + shift, first, first + width - 1}, attr);
    }
}

}  // namespace

void drawBox(const ControlBlock& cb) {
    libraryErrorCode() = 0;
    BoxPainter painter(cb);
    const Glyphs g = glyphsFor(cb.boxStyle);
    const auto frame = static_cast<std::uint8_t>(cb.frameAttr);
    const auto inside = static_cast<std::uint8_t>(cb.textAttr);
    const Area box{cb.boxTop - 1, cb.boxBottom - 1, cb.boxLeft - 1, cb.boxRight - 1};

    auto edgeRow = [&](int row, Glyph first, Glyph between, Glyph last) {
        painter.put(row, box.left, g[first], frame);
        if (box.right > box.left) {
            for (int c = box.left + 1; c < box.right; ++c) painter.put(row, c, g[between], frame);
            painter.put(row, box.right, g[last], frame);
        }
    };

    edgeRow(box.top, topLeft, top, topRight);
    for (int r = box.top + 1; r < box.bottom; ++r) {
        painter.put(r, box.left, g[left], frame);
        if (box.right > box.left) {
            if (inside != 0) {
                for (int c = box.left + 1; c < box.right; ++c) painter.put(r, c, ' ', inside);
            }
            painter.put(r, box.right, g[right], frame);
        }
    }
    if (box.bottom > box.top) edgeRow(box.bottom, bottomLeft, bottom, bottomRight);

    drawShadow(cb, painter, box);
}

}  // namespace tolmir
