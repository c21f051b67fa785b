// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console backend of tests and benchmarks: the same screen, input from a script of
// events, time on a virtual clock.
//
//   VirtualClock clock;
//   ScriptedBackend backend(clock);
//   ScopedPlatform scoped(backend, clock);
//   backend.add({text("Smith"), key(scan::enter, 13), press(5, 10), release(5, 10)});
//
// Whenever the program waits for input (peekEvent with a timeout) and the next step is a
// pause (waitTicks), the clock moves on by the timeout instead of sleeping. A wait with the
// script used up throws ScriptExhausted, which GoogleTest reports as a failure of the test:
// a screen that wants more input than its test gave ends the test instead of hanging it.

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/key_codes.h"
#include "console/screen_buffer.h"
#include "doubles/virtual_clock.h"

namespace tolmir {

struct ScriptStep {
    enum class Type { event, pause };
    Type type = Type::event;
    InputEvent event;
    std::uint32_t ticks = 0;  // a pause's length
    bool delivered = false;   // the terminal has delivered it already (see deliver())
};
using Script = std::vector<ScriptStep>;

// One key by its PC codes (character 0 for an extended key).
Script key(std::uint8_t scanCode, std::uint8_t charCode = 0, std::uint8_t shiftState = 0);
// The keys that type `chars` on a US keyboard, one ordinary key a character.
Script text(std::string_view chars);
// `chars` pasted (a bracketed paste): one event with the keys that type them.
Script paste(std::string_view chars);
// The pointer at (row, column), 1-based, with `buttons` (bit 0 left, bit 1 right) going down.
Script press(int row, int column, std::uint8_t buttons = 1);
// Every button up at (row, column).
Script release(int row, int column);
// The pointer moved to (row, column) with `buttons` held.
Script move(int row, int column, std::uint8_t buttons = 1);
// No input for `count` clock ticks.
Script waitTicks(std::uint32_t count);
// No input for as long as a screen that must be read first ignores its input (the change
// review): the ticks that cover input/input_guard.h's time.
Script readingTime();

class ScriptExhausted : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScriptedBackend : public ConsoleBackend {
  public:
    explicit ScriptedBackend(VirtualClock& clock, bool pointer = true);

    // Appends the steps to the script.
    void add(std::initializer_list<Script> steps);
    void add(const Script& steps);
    // Appends events that the terminal has delivered already, before the program looks:
    // takeDeliveredPointerEvents hands out their pointer events.
    void deliver(const Script& steps);
    // Steps not yet taken.
    std::size_t pending() const { return steps_.size(); }

    void present(const ScreenBuffer& screen, bool waitingForInput) override;
    bool peekEvent(InputEvent* event, int timeoutMs) override;
    void popEvent() override;
    void takeDeliveredPointerEvents(std::vector<PointerEvent>* events) override;
    bool hasPointer() const override { return pointer_; }
    void bell() override { ++bells_; }
    // Recorded; refused as a terminal does, so that the bell follows, unless the backend
    // plays as the Windows console does.
    bool sound(int frequency, int milliseconds) override {
        tones_.push_back({frequency, milliseconds});
        return playsTones_;
    }
    void playTones(bool plays) { playsTones_ = plays; }
    const std::vector<std::pair<int, int>>& tones() const { return tones_; }

    int bells() const { return bells_; }
    int presents() const { return presents_; }
    // Presents made while the program waited for input.
    int waitingPresents() const { return waitingPresents_; }
    // The screen as it was last shown while the program waited for input.
    const ScreenBuffer& lastShown() const { return lastShown_; }
    // The screen as it was last presented, waiting or not.
    const ScreenBuffer& lastPresented() const { return lastPresented_; }
    // Called with every screen presented, for a test that follows what reached the terminal.
    std::function<void(const ScreenBuffer&)> onPresent;

  private:
    // Drops pauses that are over; true when an event is at the front.
    bool settle();

    VirtualClock& clock_;
    bool pointer_;
    std::deque<ScriptStep> steps_;
    std::uint64_t pauseEnd_ = 0;  // microseconds; set when a pause reaches the front
    bool pauseStarted_ = false;
    long emptyLooks_ = 0;
    int bells_ = 0;
    std::vector<std::pair<int, int>> tones_;
    bool playsTones_ = false;
    int presents_ = 0;
    int waitingPresents_ = 0;
    ScreenBuffer lastShown_;
    ScreenBuffer lastPresented_;
};

}  // namespace tolmir
