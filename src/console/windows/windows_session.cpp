// SPDX-License-Identifier: GPL-3.0-or-later
// The session functions of console/terminal/terminal_session.h that the rest of the program
// calls, on Windows.
// The console backend installs the signal handlers (windows_console_backend.cpp).

#include "console/terminal/terminal_session.h"
#include "console/windows/windows_console_backend.h"

namespace tolmir {

bool stdioIsTerminal() {
    return stdioIsConsole();
}

void stopTerminalSession() {
    stopConsoleSession();
}

}  // namespace tolmir
