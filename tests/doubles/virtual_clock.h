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
    // Every tick waited for through waitTicks, summed (tone lengths, pauses).
    std::uint64_t ticksWaited() const { return ticksWaited_; }

  private:
    std::uint64_t micros_ = 0;
    std::uint64_t ticksWaited_ = 0;
};

}  // namespace tolmir
