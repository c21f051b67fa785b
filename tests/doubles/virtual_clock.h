// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock that only moves when told to, so that tests and benchmarks never sleep: waiting
// for ticks moves it on at once, and the scripted console moves it by the time the program
// would have waited for input.

#include <cstdint>

#include "util/clock.h"

namespace tolmir {

class VirtualClock : public Clock {
  public:
    std::uint32_t ticks() override;
    void waitTicks(std::uint32_t count) override;

    // Moves the clock on by `ms` milliseconds.
    void advanceMilliseconds(std::uint64_t ms) { micros_ += ms * 1000; }
    void advanceMicroseconds(std::uint64_t us) { micros_ += us; }
    std::uint64_t microseconds() const override { return micros_; }
    // A fixed calendar time that moves with the clock: 2026-03-14 09:26:53 UTC at the start.
    std::int64_t calendarSeconds() const override {
        return calendarStart_ + static_cast<std::int64_t>(micros_ / 1000000);
    }
    void setCalendarSeconds(std::int64_t seconds) {
        calendarStart_ = seconds - static_cast<std::int64_t>(micros_ / 1000000);
    }
    // Every tick waited for through waitTicks, summed (tone lengths, pauses).
    std::uint64_t ticksWaited() const { return ticksWaited_; }

  private:
    std::uint64_t micros_ = 0;
    std::uint64_t ticksWaited_ = 0;
    std::int64_t calendarStart_ = 1773480413;
};

}  // namespace tolmir
