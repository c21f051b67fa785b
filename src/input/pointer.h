// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pointer services. Without a pointing device every one of them does nothing and
// answers as the device's absence asks (buttons up, position row 1 column 1, hitTest -1).

#include <cstdint>
#include <span>

#include "support/control_block.h"

namespace tolmir {

// Buttons and position only (no keyboard): eventLeft (1), eventRight (2), eventCode =
// column, eventChar = row, rawButtons. Result: the raw button bits (bit 0 left, bit 1
// right, bit 2 middle). Takes at most one pending pointer event; a key stays waiting.
int readPointer(ControlBlock& cb);

// The same from the kept pointer state alone, taking no event.
int reportPointer(ControlBlock& cb);

// The shown state is a switch, never a counter: showing twice and hiding once hides.
void showPointer();
void hidePointer();
// -1 when the pointer is shown, else 0.
int pointerShown();

// Returns when no button is down. A key that arrives meanwhile ends the wait too: a
// terminal can lose a release, and the key would otherwise be stuck behind the wait; the
// buttons still held are then ignored until they are released. A stop signal ends it too.
void waitButtonsReleased();

// For a screen that has just been drawn: the clicks the terminal has delivered meanwhile and
// the buttons held now were made for what was shown before. The clicks are taken without
// acting; the held buttons read as up until they are released, and their moves and release
// mean nothing here.
void ignoreEarlierPresses();

// Keeps the pointer inside boxTop..boxBottom, boxLeft..boxRight: presses outside are
// ignored, as if the pointer could not be there.
void confinePointer(const ControlBlock& cb);

// One entry of a region list, 1-based cells, inclusive. A top row of 0 ends the list.
struct Region {
    std::int16_t top = 0;
    std::int16_t bottom = 0;
    std::int16_t left = 0;
    std::int16_t right = 0;
};

// The index (from 1) of the first region from firstRegion to lastRegion, clamped to the
// list, that holds the cell (eventChar, eventCode); 0 when none does or an entry with top
// row 0 comes first; -1 without a pointing device.
int hitTest(std::span<const Region> regions, const ControlBlock& cb);

}  // namespace tolmir
