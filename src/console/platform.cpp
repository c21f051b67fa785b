// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/platform.h"

namespace tolmir {

Platform& platform() {
    static Platform current;
    return current;
}

ScopedPlatform::ScopedPlatform(ConsoleBackend& backend, Clock& clock) : saved_(platform()) {
    Platform fresh;
    fresh.backend = &backend;
    fresh.clock = &clock;
    platform() = fresh;
}

ScopedPlatform::~ScopedPlatform() {
    platform() = saved_;
}

}  // namespace tolmir
