// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scroll bar of the full-screen lists: one cell thick on an edge of the ControlBlock's
// box, an arrow at each end and a thumb on the track between them that stands for the
// target item. Holding the left button on it drags the thumb (the target follows the
// pointer in proportion) or steps the target by one from an arrow.

#include <cstdint>

#include "support/control_block.h"

namespace tolmir {

enum ScrollBarKind : std::int16_t {
    barTop = 0,     // horizontal, on the box's top edge row
    barBottom = 1,  // horizontal, on its bottom edge row
    barLeft = 2,    // vertical, on its left edge column
    barRight = 3,   // vertical, on its right edge column (and every kind above 3)
};

// Draws the bar (unless it is on the screen already) with the thumb for `target`, then,
// when target >= 0 and there is a pointing device, follows the pointer while a button is
// down. An item count below 1 is raised to 1 in the caller's variable. On return `target`
// holds the new target (never above the item count), and rawButtons is -1 after a step on
// the first arrow, 1 after one on the last, 0 after any other click, or the raw buttons
// last polled when no click was handled. A negative target only draws: its absolute value
// places the thumb. firstRegion and lastRegion are left at 1 and 3.
void scrollBar(ControlBlock& cb, int kind, std::int32_t& itemCount, std::int32_t& target);

}  // namespace tolmir
