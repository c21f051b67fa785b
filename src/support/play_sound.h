// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tone sequences. The library's sound switch is never on, so a sequence is a silent
// pause of its length on the clock.

namespace tolmir {

// Sequence 1 to 11; any other number plays nothing.
void playSound(int sequence);

// The length of a sequence in clock ticks, 0 for a number outside 1 to 11.
int soundTicks(int sequence);

}  // namespace tolmir
