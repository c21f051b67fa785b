// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of the screen the screen services work on: what start-up reported, never more
// than the in-memory screen holds.

#include <algorithm>

#include "console/screen_buffer.h"
#include "support/control_block.h"

namespace tolmir {

inline int screenRowsOf(const ControlBlock& cb) {
    return cb.screenRows > 0 ? std::min<int>(cb.screenRows, ScreenBuffer::rows)
                             : ScreenBuffer::rows;
}

inline int screenColumnsOf(const ControlBlock& cb) {
    return cb.screenColumns > 0 ? std::min<int>(cb.screenColumns, ScreenBuffer::columns)
                                : ScreenBuffer::columns;
}

}  // namespace tolmir
