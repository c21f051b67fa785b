// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>

#include <cerrno>

#include "util/stop_signals.h"

namespace tolmir {

static_assert(SIGHUP == hangUpSignal && SIGINT == interruptSignal && SIGTERM == terminateSignal);

namespace {

void (*volatile wakeAfterNote)() = nullptr;

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];

extern "C" void noteSignal(int signal) {
    const int savedErrno = errno;
    noteStopSignal(signal);
    if (void (*wake)() = wakeAfterNote) wake();
    errno = savedErrno;
}

}  // namespace

int stopSignalNotedOrHeld() {
    if (int noted = stopSignal(); noted != 0) return noted;
    sigset_t pending;
    if (sigpending(&pending) != 0) return 0;
    for (int signal : stopSignals)
        if (sigismember(&pending, signal) == 1) return signal;
    return 0;
}

StopSignals::StopSignals(void (*wake)()) {
    forgetStopSignal();
    wakeAfterNote = wake;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        sigaction(stopSignals[i], nullptr, &previous[i]);
        const bool ignored =
            (previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN;
        if (!ignored) sigaction(stopSignals[i], &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(stopSignals[i], &previous[i], nullptr);
    wakeAfterNote = nullptr;
}

}  // namespace tolmir
