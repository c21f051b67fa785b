// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/input_guard.h"

#include <algorithm>

#include "console/frames.h"
#include "console/idle_wait.h"
#include "console/platform.h"
#include "input/pointer.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

// Drops what is pending; pointer events still move the kept pointer and its buttons.
void dropPending() {
    Platform& p = platform();
    InputEvent event;
    while (p.backend->peekEvent(&event, 0)) {
        if (event.type == InputEvent::Type::pointer) trackPointerEvent(p.pointer, event.pointer);
        p.backend->popEvent();
    }
}

}  // namespace

void ignoreInputFor(std::uint64_t micros) {
    Platform& p = platform();
    presentScreen(Frame::waitingForInput);
    const std::uint64_t start = p.clock->microseconds();
    for (;;) {
        dropPending();
        if (stopSignal() != 0) break;
        const std::uint64_t elapsed = p.clock->microseconds() - start;
        if (elapsed >= micros) {
            // What came while this process was kept from running came within the time.
            dropPending();
            break;
        }
        const auto left = static_cast<int>((micros - elapsed + 999) / 1000);
        InputEvent event;
        p.backend->peekEvent(&event, std::min(left, idleWaitMs));
    }
    ignoreEarlierPresses();
}

}  // namespace tolmir
