// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console backend of the Windows console. start() takes the console over: a screen
// buffer of its own, 80 x 25 where the console allows, so that the user's screen, size and
// scrollback come back untouched on every way out; keys raw (Ctrl+C is a key, Ctrl+Break
// and closing the window are the stop signals); the mouse reported. stop(), or the
// destructor, gives the console back.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <deque>

#include "console/backend.h"
#include "console/windows/windows_input.h"
#include "util/status.h"

namespace tolmir {

class WindowsConsoleBackend final : public ConsoleBackend {
  public:
    WindowsConsoleBackend() = default;
    ~WindowsConsoleBackend() override;
    WindowsConsoleBackend(const WindowsConsoleBackend&) = delete;
    WindowsConsoleBackend& operator=(const WindowsConsoleBackend&) = delete;

    // refused when standard input or output is not a console.
    Status start();
    void stop();

    void present(const ScreenBuffer& screen, bool waitingForInput) override;
    bool peekEvent(InputEvent* event, int timeoutMs) override;
    void popEvent() override;
    bool hasPointer() const override;
    void bell() override;
    bool sound(int frequency, int milliseconds) override;
    void giveBack() override;

  private:
    void pump(int timeoutMs);
    void draw(const ScreenBuffer& screen);

    bool started_ = false;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE savedOutput_ = INVALID_HANDLE_VALUE;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    DWORD savedInputMode_ = 0;
    WindowsInputTranslator translator_;
    std::deque<InputEvent> queue_;
    ScreenBuffer shown_{};
    bool redraw_ = true;
    std::chrono::steady_clock::time_point lastFrame_{};
};

// True when standard input and standard output are both the console.
bool stdioIsConsole();

// Gives the console back from whichever backend holds it; safe at any time.
void stopConsoleSession();

// Started from Explorer, the console is the program's alone and closes as it ends, taking
// the finishing text with it: then "Press any key to close this window" is written to
// `stream` and a key awaited, once. Started from a console of the user's, nothing.
void holdConsoleWhenOursAlone(std::FILE* stream);

}  // namespace tolmir
