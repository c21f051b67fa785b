// SPDX-License-Identifier: GPL-3.0-or-later
// tolmir-windowfault: draws the title screen in the real terminal, then a window that
// reaches one column past the screen's edge, to check that a window layout error ends the
// program with the terminal given back and the message readable on the normal screen.

#include <cstdio>
#include <string>

#include "console/platform.h"
#include "console/terminal/terminal_backend.h"
#include "input/start_input.h"
#include "screens/fixed_screens.h"
#include "screens/window.h"
#include "util/clock.h"

int main() {
    tolmir::TerminalBackend backend;
    if (tolmir::Status status = backend.start(); !status) {
        std::fprintf(stderr, "tolmir-windowfault: %s\n", status.message().c_str());
        return 2;
    }
    tolmir::ScopedPlatform scoped(backend, tolmir::monotonicClock());
    tolmir::ControlBlock cb;
    tolmir::startInput(cb);
    tolmir::drawTitleScreen();
    tolmir::WindowSpec setup = tolmir::messageWindowSpec();
    setup.mode = 1;
    setup.left = 80 - 4 - 2;  // a four-character line: one column too far
    const std::string line[] = {"wide"};
    tolmir::showWindow(setup, line, "", "", cb);
    backend.stop();
    return 0;
}
