// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/pointer_state.h"

#include <algorithm>

namespace tolmir {

void trackPointerEvent(PointerState& state, const PointerEvent& event) {
    if (!state.present) return;
    const auto buttons = static_cast<std::uint8_t>(event.buttons & 7);
    const bool pressed = (buttons & ~state.buttons) != 0;
    const bool inside = event.row >= state.top && event.row <= state.bottom &&
                        event.column >= state.left && event.column <= state.right;
    if (pressed && !inside) return;
    state.row = std::clamp(event.row, state.top, std::max(state.top, state.bottom));
    state.column = std::clamp(event.column, state.left, std::max(state.left, state.right));
    state.buttons = buttons;
    state.ignored = static_cast<std::uint8_t>(state.ignored & buttons);
}

}  // namespace tolmir
