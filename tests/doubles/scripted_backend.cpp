// SPDX-License-Identifier: GPL-3.0-or-later
#include "doubles/scripted_backend.h"

#include <algorithm>

#include "input/input_guard.h"

namespace tolmir {

namespace {

// Looks without waiting that find nothing, in a row, before a loop that never waits counts
// as stuck.
constexpr long stuckLooks = 1000000;

Script one(const InputEvent& event) {
    return {ScriptStep{ScriptStep::Type::event, event, 0}};
}

Script pointerAt(int row, int column, std::uint8_t buttons) {
    InputEvent event;
    event.type = InputEvent::Type::pointer;
    event.pointer = PointerEvent{row, column, buttons};
    return one(event);
}

}  // namespace

Script key(std::uint8_t scanCode, std::uint8_t charCode, std::uint8_t shiftState) {
    InputEvent event;
    event.type = InputEvent::Type::key;
    event.key = KeyEvent{scanCode, charCode, shiftState};
    return one(event);
}

Script text(std::string_view chars) {
    Script steps;
    for (char c : chars) {
        const auto ch = static_cast<std::uint8_t>(c);
        const auto shift = static_cast<std::uint8_t>(scan::needsShift(ch) ? 2 : 0);
        steps.push_back(key(scan::forCharacter(ch), ch, shift).front());
    }
    return steps;
}

Script paste(std::string_view chars) {
    InputEvent event;
    event.type = InputEvent::Type::paste;
    event.key = KeyEvent{scan::unknown, 0, 0};
    for (const ScriptStep& step : text(chars)) event.pasted.push_back(step.event.key);
    return one(event);
}

Script press(int row, int column, std::uint8_t buttons) {
    return pointerAt(row, column, buttons);
}
Script release(int row, int column) {
    return pointerAt(row, column, 0);
}
Script move(int row, int column, std::uint8_t buttons) {
    return pointerAt(row, column, buttons);
}

Script waitTicks(std::uint32_t count) {
    return {ScriptStep{ScriptStep::Type::pause, InputEvent{}, count}};
}

Script readingTime() {
    // 18.2 ticks a second, and one more for the part of a tick.
    return waitTicks(static_cast<std::uint32_t>(readingGuardMicros * 182 / 10'000'000 + 1));
}

ScriptedBackend::ScriptedBackend(VirtualClock& clock, bool pointer)
    : clock_(clock), pointer_(pointer) {}

void ScriptedBackend::add(std::initializer_list<Script> steps) {
    for (const Script& s : steps) add(s);
}

void ScriptedBackend::add(const Script& steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
}

void ScriptedBackend::deliver(const Script& steps) {
    for (ScriptStep step : steps) {
        step.delivered = true;
        steps_.push_back(step);
    }
}

void ScriptedBackend::takeDeliveredPointerEvents(std::vector<PointerEvent>* events) {
    for (auto it = steps_.begin(); it != steps_.end();) {
        if (it->delivered && it->type == ScriptStep::Type::event &&
            it->event.type == InputEvent::Type::pointer) {
            events->push_back(it->event.pointer);
            it = steps_.erase(it);
        } else {
            ++it;
        }
    }
}

void ScriptedBackend::present(const ScreenBuffer& screen, bool waitingForInput) {
    ++presents_;
    lastPresented_ = screen;
    if (onPresent) onPresent(screen);
    if (waitingForInput) {
        ++waitingPresents_;
        lastShown_ = screen;
    }
}

bool ScriptedBackend::settle() {
    while (!steps_.empty() && steps_.front().type == ScriptStep::Type::pause) {
        if (!pauseStarted_) {
            pauseStarted_ = true;
            pauseEnd_ = clock_.microseconds() +
                        (static_cast<std::uint64_t>(steps_.front().ticks) * 10000000 + 181) / 182;
        }
        if (clock_.microseconds() < pauseEnd_) return false;
        steps_.pop_front();
        pauseStarted_ = false;
    }
    return !steps_.empty();
}

bool ScriptedBackend::peekEvent(InputEvent* event, int timeoutMs) {
    if (!settle() && timeoutMs > 0) {
        if (steps_.empty()) {
            throw ScriptExhausted("the program waits for input after the end of its script");
        }
        // Waiting in a pause: the time passes at once.
        const std::uint64_t now = clock_.microseconds();
        const std::uint64_t until =
            std::min(now + static_cast<std::uint64_t>(timeoutMs) * 1000, pauseEnd_);
        clock_.advanceMicroseconds(until - now);
        settle();
    }
    if (steps_.empty() || steps_.front().type != ScriptStep::Type::event) {
        if (++emptyLooks_ >= stuckLooks) {
            throw ScriptExhausted("the program keeps looking for input without ever waiting");
        }
        return false;
    }
    emptyLooks_ = 0;
    *event = steps_.front().event;
    return true;
}

void ScriptedBackend::popEvent() {
    if (!steps_.empty() && steps_.front().type == ScriptStep::Type::event) steps_.pop_front();
}

}  // namespace tolmir
