// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test's console: the scripted backend on a virtual clock, installed as the platform for
// the fixture's lifetime.

#include <string>

#include "console/platform.h"
#include "doubles/screen_dump.h"
#include "doubles/scripted_backend.h"
#include "doubles/virtual_clock.h"

namespace tolmir::testing {

struct ScriptedConsole {
    explicit ScriptedConsole(bool pointer = true)
        : backend(clock, pointer), scoped(backend, clock) {}

    ScreenBuffer& screen() { return platform().screen; }
    std::string dump() { return dumpScreen(platform().screen); }
    std::string row(int r) { return dumpRow(platform().screen, r); }

    VirtualClock clock;
    ScriptedBackend backend;
    ScopedPlatform scoped;
};

}  // namespace tolmir::testing
