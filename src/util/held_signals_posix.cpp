// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/held_signals.h"

namespace tolmir {

HeldSignals::HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    held_ = sigprocmask(SIG_BLOCK, &held, &previous_) == 0;
}

HeldSignals::~HeldSignals() {
    if (held_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tolmir
