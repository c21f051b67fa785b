#pragma once
// Holds off SIGINT, SIGTERM and SIGHUP while it lives: a run that writes must end by its
// own clean-up, never half way through a file. A signal that arrived meanwhile is
// delivered when the hold ends.

#include <signal.h>

namespace tolmir::cli {

class SignalHold {
  public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace tolmir::cli
