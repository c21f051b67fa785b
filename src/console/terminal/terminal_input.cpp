// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_input.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "console/key_codes.h"
#include "console/terminal/terminal_keymap.h"
#include "console/terminal/terminal_session.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr char dragReportsOn[] = "\033[?1002h";
// How long the rest of an escape sequence may take to come once it has begun.
constexpr auto sequenceWait = std::chrono::milliseconds(100);
// How long a paste may pause before it counts as ended: a large one comes in pieces.
constexpr auto pasteWait = std::chrono::seconds(1);
constexpr char bracketedPasteOn[] = "\033[?2004h";
constexpr mmask_t mouseEvents = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED |
                                BUTTON2_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                                REPORT_MOUSE_POSITION;

// Button bits of the pointer state: left, right, middle. Curses numbers the right button 3.
struct ButtonBits {
    mmask_t pressed;
    mmask_t released;
    std::uint8_t bit;
};
constexpr ButtonBits buttonBits[] = {{BUTTON1_PRESSED, BUTTON1_RELEASED, 1},
                                     {BUTTON3_PRESSED, BUTTON3_RELEASED, 2},
                                     {BUTTON2_PRESSED, BUTTON2_RELEASED, 4}};

bool screenFits() {
    return LINES >= ScreenBuffer::rows && COLS >= ScreenBuffer::columns;
}

}  // namespace

void TerminalInput::prepare() {
    extended_ = prepareTerminalKeys();
    mousemask(mouseEvents, nullptr);
    mouseinterval(0);  // presses and releases as they come, never folded into clicks
    pointer_ = has_mouse();
    buttons_ = 0;
    outsideButtons_ = 0;
    decoder_ = TerminalKeyDecoder();
    decoded_.clear();
    codeKeys_.clear();
    queue_.clear();
    fits_ = screenFits();
    discarded_ = false;
    blindButtons_ = 0;
    blindPointer_ = false;
}

void TerminalInput::enableDragReports() {
    if (pointer_) writeTerminalBytes(dragReportsOn);
}

void TerminalInput::enableBracketedPaste() {
    writeTerminalBytes(bracketedPasteOn);
}

bool TerminalInput::drain() {
    bool wasResized = false;
    // Bytes one at a time (getch, not get_wch): what curses cannot decode, and characters
    // the locale cannot read, are the decoder's to turn into keys, so none is lost.
    bool readInput = false;
    for (int ch = getch(); ch != ERR; ch = getch()) {
        readInput = true;
        if (ch == KEY_RESIZE) {
            wasResized = true;
            resized();
        } else if (ch >= KEY_MIN) {
            takeCursesCode(ch);
        } else {
            decoder_.byte(static_cast<unsigned char>(ch), decoded_);
        }
        pushKeys();
    }
    decoder_.paused(decoded_);
    if (readInput && decoder_.inPaste()) incompleteSince_ = {};  // the paste still comes
    settleDecoder();
    pushKeys();
    return wasResized;
}

bool TerminalInput::takeDiscarded() {
    const bool discarded = discarded_ && fits_;
    if (discarded) discarded_ = false;
    return discarded;
}

void TerminalInput::resized() {
    pushKeys();  // what was decoded before, under the size before
    const bool fitted = fits_;
    fits_ = screenFits();
    if (fits_ && !fitted && blindPointer_) {
        // The screen shows again: its buttons read as up, whatever was pressed blind.
        blindPointer_ = false;
        InputEvent input;
        input.type = InputEvent::Type::pointer;
        input.pointer = lastBlind_;
        input.pointer.buttons = 0;
        queue_.push_back(input);
    }
}

void TerminalInput::push(const InputEvent& event) {
    InputEvent input = event;
    if (!fits_) {
        discarded_ = true;
        if (input.type == InputEvent::Type::pointer) {
            blindButtons_ = input.pointer.buttons;
            blindPointer_ = true;
            lastBlind_ = input.pointer;
        }
        return;
    }
    if (input.type == InputEvent::Type::pointer) {
        const std::uint8_t held = input.pointer.buttons;
        input.pointer.buttons = static_cast<std::uint8_t>(held & ~blindButtons_);
        blindButtons_ = static_cast<std::uint8_t>(blindButtons_ & held);
    }
    queue_.push_back(input);
}

void TerminalInput::settleDecoder() {
    if (!decoder_.incomplete()) {
        incompleteSince_ = {};
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (incompleteSince_ == std::chrono::steady_clock::time_point{}) {
        incompleteSince_ = now;
    } else if (now - incompleteSince_ >= (decoder_.inPaste() ? pasteWait : sequenceWait)) {
        decoder_.giveUp(decoded_);
        incompleteSince_ = {};
    }
}

bool TerminalInput::wait(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminalWakeFd(), POLLIN, 0}};
    int count = fds[1].fd >= 0 ? 2 : 1;
    // EINTR (a signal, a resize) ends the wait early, as something to look at.
    int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
    if (ready > 0 && count == 2 && (fds[1].revents & POLLIN) != 0) clearTerminalWakeups();
    // A terminal that went away answers every poll at once and never gives a key: without
    // this a run whose SIGHUP is ignored (nohup) would spin at full speed for ever. It
    // ends as a hang-up does, through the run's clean-up.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) noteStopSignal(SIGHUP);
    return ready != 0;
}

void TerminalInput::takeCursesCode(int code) {
    if (code == KEY_MOUSE && decoder_.inPaste()) {
        MEVENT event;
        getmouse(&event);  // pasted bytes that looked like a mouse report
        return;
    }
    if (code == KEY_MOUSE) {
        decoder_.interrupted(decoded_);
        pushKeys();
        takeMouse();
        return;
    }
    decoder_.cursesKey(keyForCode(code), decoded_);
}

KeyEvent TerminalInput::keyForCode(int code) {
    if (auto known = codeKeys_.find(code); known != codeKeys_.end()) return known->second;
    // The sequence the terminal description binds to the code says which key it is, as the
    // forms decoded without curses do: rxvt's and the Linux console's F13 is Shift+F3
    // where xterm's is Shift+F1, and kUP5 and the like have no fixed code at all.
    KeyEvent key = unknownKey();
    if (char* sequence = keybound(code, 0)) {
        if (sequence[0] == '\033' && (sequence[1] == '[' || sequence[1] == 'O') &&
            sequence[2] != '\0') {
            key = keyForSequence(sequence[1], sequence + 2);
        }
        std::free(sequence);
    }
    if (key.scanCode == scan::unknown) {
        if (auto named = keyFromCursesCode(code, extended_)) key = *named;
    }
    codeKeys_.emplace(code, key);
    return key;
}

void TerminalInput::takeMouse() {
    MEVENT event;
    if (getmouse(&event) != OK) return;
    const int row = event.y + 1;
    const int column = event.x + 1;
    // In a terminal larger than the screen, reports beyond it mean nothing: a button pressed
    // there is ignored up to its release, a move there leaves the pointer where it was.
    const bool onScreen =
        row >= 1 && row <= ScreenBuffer::rows && column >= 1 && column <= ScreenBuffer::columns;
    bool relevant = false;
    // Curses drops a press that reaches it in one read with further mouse reports (a quick
    // click, a drag begun at once). A release or a held motion with no press before it
    // stands for that press, so that the click or the drag still begins where it did.
    if ((event.bstate & REPORT_MOUSE_POSITION) != 0 && onScreen &&
        (buttons_ != 0 || outsideButtons_ == 0)) {
        if (buttons_ == 0) buttons_ = 1;  // motion is reported only with a button held
        relevant = true;
    }
    for (const ButtonBits& button : buttonBits) {
        if (event.bstate & button.pressed) {
            if (onScreen) {
                buttons_ = static_cast<std::uint8_t>(buttons_ | button.bit);
                relevant = true;
            } else {
                outsideButtons_ = static_cast<std::uint8_t>(outsideButtons_ | button.bit);
            }
        }
        if (event.bstate & button.released) {
            if ((outsideButtons_ & button.bit) != 0) {
                outsideButtons_ = static_cast<std::uint8_t>(outsideButtons_ & ~button.bit);
                continue;
            }
            if ((buttons_ & button.bit) == 0) {
                if (!onScreen) continue;
                pushPointer(row, column, static_cast<std::uint8_t>(buttons_ | button.bit));
            }
            buttons_ = static_cast<std::uint8_t>(buttons_ & ~button.bit);
            relevant = true;
        }
    }
    if (onScreen) {
        lastRow_ = row;
        lastColumn_ = column;
    }
    // A release beyond the screen ends its hold where the pointer last was.
    if (relevant) pushPointer(lastRow_, lastColumn_, buttons_);  // not the wheel and the like
}

void TerminalInput::pushPointer(int row, int column, std::uint8_t buttons) {
    InputEvent input;
    input.type = InputEvent::Type::pointer;
    input.pointer.row = row;
    input.pointer.column = column;
    input.pointer.buttons = buttons;
    push(input);
}

void TerminalInput::pushKeys() {
    for (const KeyEvent& key : decoded_) {
        InputEvent input;
        input.type = InputEvent::Type::key;
        input.key = key;
        push(input);
    }
    decoded_.clear();
    InputEvent paste;
    if (decoder_.takePaste(&paste.pasted)) {
        paste.type = InputEvent::Type::paste;
        paste.key = unknownKey();
        push(paste);
    }
}

}  // namespace tolmir
