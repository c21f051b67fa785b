// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Input from the curses terminal: keys decoded into PC keys and mouse reports into pointer
// events, gathered into a queue so that the next event can be looked at without taking it.

#include <chrono>
#include <deque>
#include <unordered_map>
#include <vector>

#include "console/backend.h"
#include "console/terminal/terminal_key_decoder.h"
#include "console/terminal/terminal_keys.h"

namespace tolmir {

class TerminalInput {
  public:
    // After the session has started: the key sequences curses is missing, and the mouse.
    void prepare();
    // Drag reports: curses turns on only presses and releases. Send after the first
    // refresh and again after every resume from a stop.
    void enableDragReports();
    // Pastes marked as such, so that a pasted line break is no Enter (terminals that lack
    // the mode ignore the request). Send with the drag reports; the session turns it off.
    void enableBracketedPaste();

    bool hasPointer() const { return pointer_; }

    // Moves everything the terminal has delivered into the queue without waiting. True when
    // the terminal has been resized meanwhile. What arrives while the terminal is smaller
    // than the screen was typed or clicked blind, under the request to enlarge it: it is
    // dropped, and a button held then means nothing up to its release.
    bool drain();
    // True once after input was dropped that way.
    bool takeDiscarded();
    // Waits up to timeoutMs for input or a wake-up (a signal, a resume, a resize); false
    // when the time ran out with nothing to read. Call after drain(): curses may hold input
    // that the wait cannot see.
    bool wait(int timeoutMs);

    std::deque<InputEvent>& queue() { return queue_; }

  private:
    void takeCursesCode(int code);
    // A key curses knows by a code of its own: the sequence bound to it, decoded.
    KeyEvent keyForCode(int code);
    void takeMouse();
    void pushPointer(int row, int column, std::uint8_t buttons);
    void pushKeys();
    void push(const InputEvent& event);
    // The terminal's size changed to LINES x COLS.
    void resized();
    // A sequence cut short that stays so is given up on after a short wait.
    void settleDecoder();

    ExtendedKeyCodes extended_;
    TerminalKeyDecoder decoder_;
    std::vector<KeyEvent> decoded_;
    std::unordered_map<int, KeyEvent> codeKeys_;
    std::chrono::steady_clock::time_point incompleteSince_{};
    bool pointer_ = false;
    std::uint8_t buttons_ = 0;  // held buttons, kept between reports
    // Buttons pressed outside the 80 x 25 screen: their press, moves and release mean
    // nothing.
    std::uint8_t outsideButtons_ = 0;
    int lastRow_ = 1;  // where the pointer last was on the screen
    int lastColumn_ = 1;
    // Whether the terminal holds the screen, as far as the input read so far tells.
    bool fits_ = true;
    bool discarded_ = false;
    // Buttons held when their press was dropped, and where the pointer was then.
    std::uint8_t blindButtons_ = 0;
    bool blindPointer_ = false;
    PointerEvent lastBlind_;
    std::deque<InputEvent> queue_;
};

}  // namespace tolmir
