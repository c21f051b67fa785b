// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC clock tick of about 18.2 per second, on a monotonic clock; virtual in tests so
// that they never sleep.

#include <cstdint>

namespace tolmir {

class Clock {
  public:
    virtual ~Clock() = default;
    // Ticks since an arbitrary start.
    virtual std::uint32_t ticks() = 0;
    // Waits until `count` ticks have passed.
    virtual void waitTicks(std::uint32_t count) = 0;
    // Microseconds since an arbitrary start, for what a tick is too coarse for (the pace of
    // frames).
    virtual std::uint64_t microseconds() const = 0;
    // The calendar time, seconds since 1970-01-01 00:00 UTC: what a report is dated with.
    virtual std::int64_t calendarSeconds() const = 0;
};

// 1/18.2 s ticks of the system's monotonic clock.
Clock& monotonicClock();

}  // namespace tolmir
