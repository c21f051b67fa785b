// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What shows the screen and delivers input: the ncurses terminal backend in a real
// terminal, the scripted backend in tests. The screens never see terminal bytes: keys
// arrive already translated into PC codes, the pointer as a cell and button bits.

#include <cstdint>
#include <vector>

#include "console/screen_buffer.h"

namespace tolmir {

struct KeyEvent {
    std::uint8_t scanCode = 0;    // PC scan code (Up 72, F1 59, Enter 28, ...)
    std::uint8_t charCode = 0;    // character code, 0 for an extended key
    std::uint8_t shiftState = 0;  // 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt
};

// The pointer after a press, a release or a move: its cell (1-based) and the buttons
// held (bit 0 left, bit 1 right, bit 2 middle).
struct PointerEvent {
    int row = 1;
    int column = 1;
    std::uint8_t buttons = 0;
};

// A paste is one event, so that no pasted character can act as a key on a screen that
// takes no text: there it is `key`, the key without a meaning (scan code 255); the line
// editor takes its characters instead, each as the key that types it.
struct InputEvent {
    enum class Type { key, pointer, paste };
    Type type = Type::key;
    KeyEvent key;
    PointerEvent pointer;
    std::vector<KeyEvent> pasted;
};

class ConsoleBackend {
  public:
    virtual ~ConsoleBackend() = default;

    // Brings the terminal up to date with the screen; `waitingForInput` when the program
    // now waits for the user. Which frames come here is the console's choice
    // (console/frames.h): every one that does is shown.
    virtual void present(const ScreenBuffer& screen, bool waitingForInput) = 0;

    // The oldest pending event, left in place. When none is pending, waits up to
    // timeoutMs (0 = not at all) for one; false when there still is none.
    virtual bool peekEvent(InputEvent* event, int timeoutMs) = 0;
    // Removes the oldest pending event.
    virtual void popEvent() = 0;
    // Takes out of the pending events the pointer events the terminal has delivered so far
    // (keys stay), for a screen just drawn: none of them can have been meant for it. A
    // backend that delivers events only as they are looked at has none.
    virtual void takeDeliveredPointerEvents(std::vector<PointerEvent>* events) { (void)events; }

    // True when the terminal reports mouse support.
    virtual bool hasPointer() const = 0;
    // The line editor's beep.
    virtual void bell() = 0;
    // The PC's tone: `frequency` Hz for `milliseconds`, where the device can sound one. True
    // when it did, having taken that long; false leaves the beep to bell().
    virtual bool sound(int frequency, int milliseconds) {
        (void)frequency;
        (void)milliseconds;
        return false;
    }
    // Gives the device back to the system when the program must end at once: the terminal
    // backend ends its session, so that what is printed next lands on the normal screen.
    // Safe to call more than once.
    virtual void giveBack() {}
};

}  // namespace tolmir
