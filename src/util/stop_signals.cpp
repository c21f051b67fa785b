#include "util/stop_signals.h"

#include <signal.h>

namespace tolmir {
namespace {

volatile sig_atomic_t notedSignal = 0;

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

std::string signalName(int signal) {
    switch (signal) {
        case kInterruptSignal:
            return "SIGINT";
        case kTerminateSignal:
            return "SIGTERM";
        case kHangUpSignal:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace tolmir
