// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up: finds out what the machine offers and fills the ControlBlock with it and with
// the start-up values of every word.

#include "support/control_block.h"

namespace tolmir {

// Resets `cb` and fills it: the environment (a colour text screen of 25 x 80 cells, the
// pointing device when the terminal reports one, the memory figures), the start-up
// constants, the attribute words and the cursor shapes. With a pointing device the box is
// the whole screen and the pointer is confined to it. The pointer starts hidden.
void startInput(ControlBlock& cb);

// The attribute words (frameAttr ... attrWord45) for a colour or a monochrome screen.
void setAttributeWords(ControlBlock& cb, bool monochrome);

}  // namespace tolmir
