// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/frames.h"

#include "console/platform.h"

namespace tolmir {
namespace {

constexpr std::uint64_t frameIntervalMicros = 33000;

}  // namespace

void presentScreen(Frame frame) {
    Platform& p = platform();
    FrameState& state = p.frames;
    const std::uint64_t now = p.clock->microseconds();
    // A frame held back is not lost: the screen keeps it, and the next frame shows it.
    if (frame == Frame::whileWorking && state.drawn &&
        now - state.lastMicros < frameIntervalMicros) {
        return;
    }
    state.drawn = true;
    state.lastMicros = now;
    p.backend->present(p.screen, frame == Frame::waitingForInput);
}

}  // namespace tolmir
