#pragma once
// A file layer for tests that raises a signal just before its k-th operation, to stop a
// run at every point of its work in turn.

#include <signal.h>
#include <unistd.h>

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
    // operation, the thread that shows the run takes it.
    void counted(long k) override {
        if (k == at_) ::kill(::getpid(), signal_);
    }

  private:
    long at_ = 0;
    int signal_ = SIGTERM;
};

}  // namespace tolmir::testing
