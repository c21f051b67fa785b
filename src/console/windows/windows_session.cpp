// What the screens ask of the session on Windows: whether a stop signal ended the run.
// The console backend installs the signal handlers (windows_console_backend.cpp).

#include "console/terminal/terminal_session.h"
#include "console/windows/windows_console_backend.h"
#include "util/stop_signals.h"

namespace tolmir {

bool stdioIsTerminal() {
    return stdioIsConsole();
}

bool terminationRequested() {
    return stopSignal() != 0;
}

int terminationSignal() {
    return stopSignal();
}

void stopTerminalSession() {
    stopConsoleSession();
}

}  // namespace tolmir
