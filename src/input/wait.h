// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wait for a key that every screen makes. It gives way to a stop signal, so that no
// screen holds up the end of a run while it waits for the user.

namespace tolmir {

// The code of the next key (keyCode of readKey: never 0 for a key), or 0 once a stop
// signal has been noted.
int waitForKeyCode();

}  // namespace tolmir
