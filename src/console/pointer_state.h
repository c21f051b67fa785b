// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pointer as the input routines keep it between events, and the library's pointer
// switches. A terminal reports the pointer only when it changes, so the last position and
// buttons are held here and every look at the pointer reads them.

#include <cstdint>

#include "console/backend.h"

namespace tolmir {

struct PointerState {
    bool present = false;  // a pointing device was found at start-up
    bool shown = false;
    bool swapped = false;  // left and right exchanged; never switched on by this system
    int row = 1;           // 1-based cell
    int column = 1;
    std::uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    // Held buttons that were pressed before the screen now shown: they read as up until they
    // are released.
    std::uint8_t ignored = 0;
    // The confinement rectangle, 1-based and inclusive.
    int top = 1;
    int left = 1;
    int bottom = 25;
    int right = 80;
};

// Takes one pointer event into `state`. A terminal cannot hold its mouse inside a rectangle,
// so a press outside the confinement is ignored as if the pointer could not be there; moves
// and releases outside it leave the pointer at the nearest cell inside. A released button is
// no longer ignored. Does nothing when no device is present.
void trackPointerEvent(PointerState& state, const PointerEvent& event);

}  // namespace tolmir
