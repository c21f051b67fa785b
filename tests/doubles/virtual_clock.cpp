// SPDX-License-Identifier: GPL-3.0-or-later
#include "doubles/virtual_clock.h"

#include <algorithm>

namespace tolmir {

// 18.2 ticks a second: tick t starts at t * 10,000,000 / 182 microseconds.
std::uint32_t VirtualClock::ticks() {
    return static_cast<std::uint32_t>(micros_ * 182 / 10000000);
}

void VirtualClock::waitTicks(std::uint32_t count) {
    ticksWaited_ += count;
    const std::uint64_t target = static_cast<std::uint64_t>(ticks()) + count;
    micros_ = std::max(micros_, (target * 10000000 + 181) / 182);
}

}  // namespace tolmir
