#include "support/stop_signals.h"

#include <signal.h>

namespace tolmir {
namespace {

volatile sig_atomic_t notedSignal = 0;

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];

extern "C" void noteSignal(int signal) {
    noteStopSignal(signal);
}

}  // namespace

int stopSignal() {
    return notedSignal;
}

void noteStopSignal(int signal) {
    notedSignal = signal;
}

void forgetStopSignal() {
    notedSignal = 0;
}

int stopSignalNotedOrHeld() {
    if (notedSignal != 0) return notedSignal;
    sigset_t pending;
    if (sigpending(&pending) != 0) return 0;
    for (int signal : stopSignals)
        if (sigismember(&pending, signal) == 1) return signal;
    return 0;
}

StopSignals::StopSignals() {
    forgetStopSignal();
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(stopSignals[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(stopSignals[i], &previous[i], nullptr);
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
