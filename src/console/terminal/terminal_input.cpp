#include "console/terminal/terminal_input.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "console/terminal/terminal_keymap.h"
#include "console/terminal/terminal_session.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr char kDragReportsOn[] = "\033[?1002h";
constexpr mmask_t kMouseEvents = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED |
                                 BUTTON2_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                                 REPORT_MOUSE_POSITION;

// Button bits of the pointer state: left, right, middle. Curses numbers the right button 3.
struct ButtonBits {
    mmask_t pressed;
    mmask_t released;
    std::uint8_t bit;
};
constexpr ButtonBits kButtons[] = {{BUTTON1_PRESSED, BUTTON1_RELEASED, 1},
                                   {BUTTON3_PRESSED, BUTTON3_RELEASED, 2},
                                   {BUTTON2_PRESSED, BUTTON2_RELEASED, 4}};

}  // namespace

void TerminalInput::prepare() {
    extended_ = prepareTerminalKeys();
    mousemask(kMouseEvents, nullptr);
    mouseinterval(0);  // presses and releases as they come, never folded into clicks
    pointer_ = has_mouse();
    buttons_ = 0;
    queue_.clear();
}

void TerminalInput::enableDragReports() {
    if (pointer_) writeTerminalBytes(kDragReportsOn);
}

bool TerminalInput::drain() {
    bool resized = false;
    wint_t ch = 0;
    int kind = get_wch(&ch);
    while (kind != ERR) {
        if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
            resized = true;
        } else if (kind == KEY_CODE_YES) {
            takeCursesCode(static_cast<int>(ch));
        } else if (ch == 27) {
            // Esc and a character at once is how terminals send Alt with that character.
            wint_t next = 0;
            int nextKind = get_wch(&next);
            if (nextKind == OK) {
                if (auto alt = altKeyFromCharacter(static_cast<char32_t>(next))) {
                    pushKey(*alt);
                    kind = get_wch(&ch);
                    continue;
                }
            }
            takeCharacter(27);
            kind = nextKind;
            ch = next;
            continue;
        } else {
            takeCharacter(static_cast<char32_t>(ch));
        }
        kind = get_wch(&ch);
    }
    return resized;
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

void TerminalInput::takeCharacter(char32_t ch) {
    if (auto key = keyFromCharacter(ch)) pushKey(*key);
}

void TerminalInput::takeCursesCode(int code) {
    if (code == KEY_MOUSE) {
        takeMouse();
        return;
    }
    if (auto key = keyFromCursesCode(code, extended_)) pushKey(*key);
}

void TerminalInput::takeMouse() {
    MEVENT event;
    if (getmouse(&event) != OK) return;
    const int row = std::clamp(event.y + 1, 1, ScreenBuffer::rows);
    const int column = std::clamp(event.x + 1, 1, ScreenBuffer::columns);
    const bool motion = (event.bstate & REPORT_MOUSE_POSITION) != 0;
    bool relevant = motion;
    // Curses drops a press that reaches it in one read with further mouse reports (a quick
    // click, a drag begun at once). A release or a held motion with no press before it
    // stands for that press, so that the click or the drag still begins where it did.
    if (motion && buttons_ == 0) buttons_ = 1;  // motion is reported only with a button held
    for (const ButtonBits& button : kButtons) {
        if (event.bstate & button.pressed) {
            buttons_ = static_cast<std::uint8_t>(buttons_ | button.bit);
            relevant = true;
        }
        if (event.bstate & button.released) {
            if ((buttons_ & button.bit) == 0) {
                pushPointer(row, column, static_cast<std::uint8_t>(buttons_ | button.bit));
            }
            buttons_ = static_cast<std::uint8_t>(buttons_ & ~button.bit);
            relevant = true;
        }
    }
    if (relevant) pushPointer(row, column, buttons_);  // not the wheel and the like
}

void TerminalInput::pushPointer(int row, int column, std::uint8_t buttons) {
    InputEvent input;
    input.type = InputEvent::Type::pointer;
    input.pointer.row = row;
    input.pointer.column = column;
    input.pointer.buttons = buttons;
    queue_.push_back(input);
}

void TerminalInput::pushKey(const KeyEvent& key) {
    InputEvent input;
    input.type = InputEvent::Type::key;
    input.key = key;
    queue_.push_back(input);
}

}  // namespace tolmir
