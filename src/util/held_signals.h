#pragma once
// Holds off SIGINT, SIGTERM and SIGHUP for as long as it lives, for a short stretch of
// work that must not be cut in the middle (the final renames). A signal that arrives
// meanwhile stays pending and is delivered when the stretch ends.

#include <signal.h>

namespace tolmir {

class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t previous_;
    bool held_ = false;
};

}  // namespace tolmir
