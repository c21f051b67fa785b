// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/stop_signals.h"

#include <atomic>

namespace tolmir {
namespace {

// Read by every thread of a run, written by the handler: a lock-free atomic is both
// safe in a handler and free of races between threads.
std::atomic<int> notedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

int stopSignal() {
    return notedSignal.load();
}

int failedExitStatus() {
    const int signal = stopSignal();
    return signal != 0 ? 128 + signal : 1;
}

void noteStopSignal(int signal) {
    notedSignal = signal;
}

void forgetStopSignal() {
    notedSignal = 0;
}

std::string signalName(int signal) {
    switch (signal) {
        case interruptSignal:
            return "SIGINT";
        case terminateSignal:
            return "SIGTERM";
        case hangUpSignal:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace tolmir
