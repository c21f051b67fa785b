// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/pointer.h"

#include <algorithm>
#include <vector>

#include "console/idle_wait.h"
#include "console/platform.h"
#include "util/stop_signals.h"

namespace tolmir {

namespace {

// Takes the pointer event at the front, if one is there; true when it was one.
bool takePointerEvent(int timeoutMs, bool* keyWaiting) {
    Platform& p = platform();
    InputEvent event;
    *keyWaiting = false;
    if (!p.backend->peekEvent(&event, timeoutMs)) return false;
    if (event.type != InputEvent::Type::pointer) {  // a key or a paste
        *keyWaiting = true;
        return false;
    }
    trackPointerEvent(p.pointer, event.pointer);
    p.backend->popEvent();
    return true;
}

}  // namespace

int reportPointer(ControlBlock& cb) {
    const PointerState& state = platform().pointer;
    cb.eventLeft = 0;
    cb.eventRight = 0;
    cb.rawButtons = 0;
    if (!state.present) {
        cb.eventCode = 1;
        cb.eventChar = 1;
        return 0;
    }
    int buttons = state.buttons & ~state.ignored;
    if (state.swapped) buttons = (buttons & ~3) | ((buttons & 1) << 1) | ((buttons >> 1) & 1);
    cb.eventLeft = static_cast<std::int16_t>(buttons & 1);
    cb.eventRight = static_cast<std::int16_t>(buttons & 2);
    const int raw = state.buttons & ~state.ignored;
    cb.rawButtons = static_cast<std::int16_t>(raw);
    cb.eventCode = static_cast<std::int16_t>(state.column);
    cb.eventChar = static_cast<std::int16_t>(state.row);
    return raw;
}

int readPointer(ControlBlock& cb) {
    if (platform().pointer.present) {
        bool keyWaiting = false;
        takePointerEvent(0, &keyWaiting);
    }
    return reportPointer(cb);
}

void showPointer() {
    PointerState& state = platform().pointer;
    if (state.present) state.shown = true;
}

void hidePointer() {
    platform().pointer.shown = false;
}

int pointerShown() {
    return platform().pointer.shown ? -1 : 0;
}

void waitButtonsReleased() {
    Platform& p = platform();
    if (!p.pointer.present) return;
    while ((p.pointer.buttons & ~p.pointer.ignored) != 0) {
        // A release may not come (nor a key, while a too small window holds the input
        // back): a stop signal ends the wait, so that the run can end.
        if (stopSignal() != 0) return;
        bool keyWaiting = false;
        if (takePointerEvent(0, &keyWaiting)) continue;
        if (!keyWaiting &&
            waitIdle([&](int timeoutMs) { return takePointerEvent(timeoutMs, &keyWaiting); }))
            continue;
        if (keyWaiting) {
            p.pointer.ignored = p.pointer.buttons;
            return;
        }
    }
}

void ignoreEarlierPresses() {
    Platform& p = platform();
    // Clicks made while something else was shown (a long phase, the request to enlarge the
    // window) are waiting unread: taken now, they only bring the buttons' state up to date.
    std::vector<PointerEvent> delivered;
    p.backend->takeDeliveredPointerEvents(&delivered);
    for (const PointerEvent& event : delivered) trackPointerEvent(p.pointer, event);
    p.pointer.ignored = p.pointer.buttons;
}

void confinePointer(const ControlBlock& cb) {
    PointerState& state = platform().pointer;
    if (!state.present) return;
    state.top = std::clamp<int>(cb.boxTop, 1, ScreenBuffer::rows);
    state.bottom = std::clamp<int>(cb.boxBottom, state.top, ScreenBuffer::rows);
    state.left = std::clamp<int>(cb.boxLeft, 1, ScreenBuffer::columns);
    state.right = std::clamp<int>(cb.boxRight, state.left, ScreenBuffer::columns);
    state.row = std::clamp(state.row, state.top, state.bottom);
    state.column = std::clamp(state.column, state.left, state.right);
}

int hitTest(std::span<const Region> regions, const ControlBlock& cb) {
    if (!platform().pointer.present) return -1;
    const int first = std::max<int>(cb.firstRegion, 1);
    const int last = std::min<int>(cb.lastRegion, static_cast<int>(regions.size()));
    for (int i = first; i <= last; ++i) {
        const Region& r = regions[static_cast<std::size_t>(i - 1)];
        if (r.top == 0) return 0;
        if (cb.eventChar >= r.top && cb.eventChar <= r.bottom && cb.eventCode >= r.left &&
            cb.eventCode <= r.right) {
            return i;
        }
    }
    return 0;
}

}  // namespace tolmir
