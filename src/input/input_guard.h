// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The guard of a screen that must be read before it can be answered: keys and clicks meant
// for the screen before it (a second Esc, the second press of a double click) must not
// answer it too.

#include <cstdint>

namespace tolmir {

// How long the screen that asks to be read ignores its input once drawn.
inline constexpr std::uint64_t readingGuardMicros = 500'000;

// For a screen just drawn: shows it, then drops every key and pointer event that has
// arrived and that arrives within `micros` on the platform's clock, without a trace on the
// screen. The buttons held at the end read as up until they are released, so that only a
// press begun on the screen afterwards acts. A stop signal ends the guard early.
void ignoreInputFor(std::uint64_t micros);

}  // namespace tolmir
