// The stop signals on Windows are the console's control events: Ctrl+C and Ctrl+Break
// are noted as SIGINT, closing the console window, logging off and shutting down as
// SIGHUP. The handler runs on a thread of its own, so it can wait: while the renames are
// held (HeldSignals) it waits for them to end before it notes anything, and for the events
// after which the system ends the process as soon as the handler returns, it never
// returns, so that the run's own clean-up ends the process first.

#include <windows.h>

#include <atomic>

#include "util/held_signals.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

std::atomic<void (*)()> wakeAfterNote{nullptr};
std::atomic<int> heldDepth{0};
std::atomic<int> heldSignal{0};

int signalFor(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return kInterruptSignal;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return kHangUpSignal;
        default:
            return 0;
    }
}

BOOL WINAPI onControlEvent(DWORD event) {
    const int signal = signalFor(event);
    if (signal == 0) return FALSE;
    if (heldDepth.load() > 0) {
        heldSignal.store(signal);
        while (heldDepth.load() > 0) Sleep(5);
        heldSignal.store(0);
    }
    noteStopSignal(signal);
    if (void (*wake)() = wakeAfterNote.load()) wake();
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

int stopSignalNotedOrHeld() {
    if (int noted = stopSignal(); noted != 0) return noted;
    return heldSignal.load();
}

StopSignals::StopSignals(void (*wake)()) {
    forgetStopSignal();
    wakeAfterNote.store(wake);
    SetConsoleCtrlHandler(onControlEvent, TRUE);
}

StopSignals::~StopSignals() {
    SetConsoleCtrlHandler(onControlEvent, FALSE);
    wakeAfterNote.store(nullptr);
}

HeldSignals::HeldSignals() : held_(true) {
    heldDepth.fetch_add(1);
}

HeldSignals::~HeldSignals() {
    if (held_) heldDepth.fetch_sub(1);
}

}  // namespace tolmir
