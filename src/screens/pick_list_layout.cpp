// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pick_list_layout.h"

#include <algorithm>

#include "input/scroll_bar.h"

namespace tolmir {

namespace {

constexpr int columnCellWidth = 18;
constexpr int singleCellWidth = 50;

Region rectangle(int top, int bottom, int left, int right) {
    return Region{static_cast<std::int16_t>(top), static_cast<std::int16_t>(bottom),
                  static_cast<std::int16_t>(left), static_cast<std::int16_t>(right)};
}

}  // namespace

PickListLayout pickListLayout(const ControlBlock& cb, PickLayout kind, std::int32_t itemCount) {
    PickListLayout l;
    l.top = cb.boxTop;
    l.left = cb.boxLeft;
    l.bottom = cb.boxBottom;
    l.right = cb.boxRight;
    l.rowsPerColumn = std::max(l.bottom - l.top - 1, 1);
    const int width = l.right - l.left - 3;
    if (kind == PickLayout::singleColumn) {
        l.columns = 1;
        l.cellWidth = singleCellWidth;
    } else if (width / columnCellWidth == 0) {
        l.columns = 1;
        l.cellWidth = std::max(width, 1);
    } else {
        l.columns = width / columnCellWidth;
        l.cellWidth = columnCellWidth + (width % columnCellWidth) / l.columns;
    }
    const std::int32_t cells = l.rowsPerColumn * l.columns;
    l.pageSize = static_cast<int>(std::clamp<std::int32_t>(itemCount, 0, cells));
    if (l.pageSize < itemCount) l.barKind = l.columns > 1 ? barBottom : barRight;
    return l;
}

std::vector<Region> pickListHitAreas(const PickListLayout& l) {
    std::vector<Region> areas;
    areas.reserve(static_cast<std::size_t>(l.pageSize) + 2);
    for (int k = 1; k <= l.pageSize; ++k) {
        const int column = l.cellColumn(k);
        areas.push_back(rectangle(l.cellRow(k), l.cellRow(k), column, column + l.cellWidth - 1));
    }
    if (l.barKind == barBottom) {
        areas.push_back(rectangle(l.bottom, l.bottom, l.left + 1, l.right - 1));
    } else if (l.barKind == barRight) {
        areas.push_back(rectangle(l.top + 1, l.bottom - 1, l.right, l.right));
    }
    areas.push_back(rectangle(l.top, l.bottom, l.left, l.right - 1));
    return areas;
}

}  // namespace tolmir
