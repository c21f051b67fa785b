// SPDX-License-Identifier: GPL-3.0-or-later
// The stop signals on Windows are the console's control events: Ctrl+C and Ctrl+Break
// are noted as SIGINT, closing the console window, logging off and shutting down as
// SIGHUP. The handler runs on a thread of its own, so it can wait: while the renames are
// held (HeldSignals) it leaves the event waiting, and the end of the hold notes it on the
// run's own thread before the run looks for a stop, as a POSIX signal held off is
// delivered when it is let through. For the events after which the system ends the process
// as soon as the handler returns, it never returns, so that the run's own clean-up ends
// the process first.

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
            return interruptSignal;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return hangUpSignal;
        default:
            return 0;
    }
}

void noteAndWake(int signal) {
    noteStopSignal(signal);
    if (void (*wake)() = wakeAfterNote.load()) wake();
}

BOOL WINAPI onControlEvent(DWORD event) {
    const int signal = signalFor(event);
    if (signal == 0) return FALSE;
    // Waiting first, then the depth: a hold that ends in between finds it waiting and
    // notes it itself (~HeldSignals), so that it is never noted too late. Noted here as
    // well, and only then no longer waiting.
    heldSignal.store(signal);
    while (heldDepth.load() > 0) Sleep(5);
    noteAndWake(signal);
    heldSignal.store(0);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

int onConsoleControlEvent(unsigned long event) {
    return onControlEvent(event);
}

int stopSignalNotedOrHeld() {
    if (int noted = stopSignal(); noted != 0) return noted;
    return heldSignal.load();
}

StopSignals::StopSignals(void (*wake)()) {
    forgetStopSignal();
    heldSignal.store(0);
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
    if (!held_) return;
    if (heldDepth.fetch_sub(1) == 1)
        if (const int waiting = heldSignal.load()) noteAndWake(waiting);
}

}  // namespace tolmir
