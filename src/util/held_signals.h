// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Holds off SIGINT, SIGTERM and SIGHUP for as long as it lives, for a short stretch of
// work that must not be cut in the middle (the final renames). A signal that arrives
// meanwhile stays pending and is delivered when the stretch ends. On Windows the console's
// control events are held the same way: the handler waits until the stretch ends.

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace tolmir {

class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
#if !defined(_WIN32)
    sigset_t previous_;
#endif
    bool held_ = false;
};

}  // namespace tolmir
