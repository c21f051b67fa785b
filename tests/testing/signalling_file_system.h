// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file layer for tests that raises a signal just before its k-th operation, to stop a
// run at every point of its work in turn.

#if defined(_WIN32)
#include <windows.h>

#include <thread>

#include "util/stop_signals.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <csignal>
#include <string>

#include "testing/fault_file_system.h"

namespace tolmir::testing {

class SignallingFileSystem : public FaultFileSystem {
  public:
    using FaultFileSystem::FaultFileSystem;
    // Counting starts again; k = 0 raises nothing.
    void signalAt(long k, int signal) {
        failAt(0);
        at_ = k;
        signal_ = signal;
    }

  protected:
    // Sent to the process, as a signal from outside is: whichever thread does the
    // operation, the thread that shows the run takes it. On Windows, Ctrl+C: the console
    // handler on a thread of its own, as the system runs it, and the operation goes on once
    // the handler has noted it or is holding it for the end of the rotation.
    void counted(long k) override {
        if (k != at_) return;
#if defined(_WIN32)
        const DWORD event = signal_ == SIGINT ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
        std::thread([event] { onConsoleControlEvent(event); }).detach();
        while (stopSignalNotedOrHeld() == 0) Sleep(1);
#else
        ::kill(::getpid(), signal_);
#endif
    }

  private:
    long at_ = 0;
    int signal_ = SIGTERM;
};

}  // namespace tolmir::testing
