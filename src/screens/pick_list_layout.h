// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a pick list's cells, scroll bar and hit areas lie in its window.

#include <cstdint>
#include <vector>

#include "input/pointer.h"
#include "screens/pick_list.h"
#include "support/control_block.h"

namespace tolmir {

struct PickListLayout {
    int top = 0;  // the window: the ControlBlock's box
    int left = 0;
    int bottom = 0;
    int right = 0;
    int rowsPerColumn = 0;
    int columns = 0;
    int cellWidth = 0;
    int pageSize = 0;  // rowsPerColumn * columns, but at most the item count
    int barKind = 0;   // 0 none, else the scroll bar's kind (bottom edge or right edge)

    // Cell k (1 to pageSize) fills a column from top to bottom before the next begins.
    int cellRow(int k) const { return top + 1 + (k - 1) % rowsPerColumn; }
    int cellColumn(int k) const { return left + 2 + (k - 1) / rowsPerColumn * cellWidth; }
};

PickListLayout pickListLayout(const ControlBlock& cb, PickLayout kind, std::int32_t itemCount);

// The cells, then the bar when there is one, then the whole window less its right column.
std::vector<Region> pickListHitAreas(const PickListLayout& layout);

}  // namespace tolmir
