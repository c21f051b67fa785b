// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console backend of a real terminal, through curses. start() takes the terminal over
// (see terminal_session.h for signals and the restore on every way out); stop(), or the
// destructor, gives it back, after which the program may print to the normal screen.

#include "console/backend.h"
#include "console/terminal/terminal_input.h"
#include "console/terminal/terminal_renderer.h"
#include "util/status.h"

namespace tolmir {

class TerminalBackend final : public ConsoleBackend {
  public:
    TerminalBackend() = default;
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // refused when standard input or output is not a terminal, ioError when curses cannot
    // run on it.
    Status start();
    void stop();

    void present(const ScreenBuffer& screen, bool waitingForInput) override;
    // Returns early without an event when a signal ends the run (see stopSignal).
    // While the terminal is smaller than the screen no event is handed out, and what is
    // typed or clicked meanwhile is dropped: it was meant for a screen the user could not
    // see. The error signal tells, once the screen shows again.
    bool peekEvent(InputEvent* event, int timeoutMs) override;
    void popEvent() override;
    void takeDeliveredPointerEvents(std::vector<PointerEvent>* events) override;
    bool hasPointer() const override;
    void bell() override;
    void giveBack() override;

  private:
    void pump(int timeoutMs);

    bool started_ = false;
    TerminalRenderer renderer_;
    TerminalInput input_;
};

}  // namespace tolmir
