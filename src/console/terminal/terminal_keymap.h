// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Teaches curses the keys that some terminal descriptions leave out, and finds the codes of
// keys that terminfo names only as extended capabilities. Needs a running curses screen.

#include "console/terminal/terminal_keys.h"

namespace tolmir {

ExtendedKeyCodes prepareTerminalKeys();

}  // namespace tolmir
