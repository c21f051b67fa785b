// SPDX-License-Identifier: GPL-3.0-or-later
#include <time.h>

#include <cerrno>

#include "util/clock.h"

namespace tolmir {

namespace {

std::uint64_t nowNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ULL +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// 18.2 ticks a second: one tick is 1e10 / 182 nanoseconds.
std::uint64_t ticksAt(std::uint64_t ns) {
    return ns / 10000000000ULL * 182ULL + ns % 10000000000ULL * 182ULL / 10000000000ULL;
}

class MonotonicClock : public Clock {
  public:
    std::uint32_t ticks() override { return static_cast<std::uint32_t>(ticksAt(nowNanoseconds())); }

    std::uint64_t microseconds() const override { return nowNanoseconds() / 1000; }

    std::int64_t calendarSeconds() const override {
        return static_cast<std::int64_t>(time(nullptr));
    }

    void waitTicks(std::uint32_t count) override {
        const std::uint64_t until = nowNanoseconds() + count * 10000000000ULL / 182ULL;
        for (;;) {
            const std::uint64_t now = nowNanoseconds();
            if (now >= until) return;
            const std::uint64_t left = until - now;
            timespec ts{static_cast<time_t>(left / 1000000000ULL),
                        static_cast<long>(left % 1000000000ULL)};
            if (nanosleep(&ts, nullptr) != 0 && errno != EINTR) return;
        }
    }
};

}  // namespace

Clock& monotonicClock() {
    static MonotonicClock clock;
    return clock;
}

}  // namespace tolmir
