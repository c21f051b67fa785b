// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform the run works on: the screen, the backend that shows it and delivers input,
// and the clock. There is one for the process, as there was one machine; tests install a
// scripted one with ScopedPlatform.

#include <cstdint>

#include "console/backend.h"
#include "console/pointer_state.h"
#include "console/screen_buffer.h"
#include "util/clock.h"

namespace tolmir {

// What the pacing of frames (console/frames.h) remembers.
struct FrameState {
    bool drawn = false;            // a frame has reached the backend
    std::uint64_t lastMicros = 0;  // when the last one did
};

struct Platform {
    ScreenBuffer screen;
    ConsoleBackend* backend = nullptr;  // never null once installed
    Clock* clock = nullptr;
    std::uint8_t attribute = 7;  // the console's current colour pair
    PointerState pointer;        // kept by the input routines
    FrameState frames;
};

// The current platform. Installed by the program's start-up or by a test.
Platform& platform();

// Makes `backend` and `clock` the platform for its lifetime, with a fresh blank screen,
// and puts back the previous one when it ends.
class ScopedPlatform {
  public:
    ScopedPlatform(ConsoleBackend& backend, Clock& clock);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  private:
    Platform saved_;
};

}  // namespace tolmir
