// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wait of every input loop when nothing is pending: the screen is shown, then the
// input is looked at again for up to about 10 ms, so that a loop that waits for the user
// uses almost no processor time and still answers at once.

#include "console/frames.h"

namespace tolmir {

inline constexpr int idleWaitMs = 10;

// Call it after a look without waiting found nothing. `look(timeoutMs)` looks at the
// input, waiting up to timeoutMs, and tells whether something is pending; its answer is
// returned.
template <typename Look>
bool waitIdle(Look look) {
    presentScreen(Frame::waitingForInput);
    return look(idleWaitMs);
}

}  // namespace tolmir
