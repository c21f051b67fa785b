#pragma once
// A file layer for tests that raises a signal just before its k-th operation, to stop a
// run at every point of its work in turn.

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
    int step(const std::string& operation, const std::string& path, bool* shortWrite) override {
        if (operationCount() + 1 == at_) std::raise(signal_);
        return FaultFileSystem::step(operation, path, shortWrite);
    }

  private:
    long at_ = 0;
    int signal_ = SIGTERM;
};

}  // namespace tolmir::testing
