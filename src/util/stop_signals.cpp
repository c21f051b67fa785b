#include "util/stop_signals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

namespace tolmir {
namespace {

// Read by every thread of a run, written by the handler: a lock-free atomic is both
// safe in a handler and free of races between threads.
std::atomic<int> notedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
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

int stopSignal() {
    return notedSignal.load();
}

void noteStopSignal(int signal) {
    notedSignal = signal;
}

void forgetStopSignal() {
    notedSignal = 0;
}

int stopSignalNotedOrHeld() {
    if (const int noted = notedSignal.load()) return noted;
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

std::string signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace tolmir
