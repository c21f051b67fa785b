// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/wait.h"

#include "console/console.h"
#include "util/stop_signals.h"

namespace tolmir {

int waitForKeyCode() {
    for (;;) {
        if (stopSignal() != 0) return 0;
        const int code = keyCode(readKey());
        if (code != 0) return code;
    }
}

}  // namespace tolmir
