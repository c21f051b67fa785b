// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/poll_input.h"

#include "console/console.h"
#include "console/idle_wait.h"
#include "console/key_codes.h"
#include "console/platform.h"
#include "input/pointer.h"

namespace tolmir {

int readInputState(ControlBlock& cb) {
    Platform& p = platform();
    cb.eventShift = 0;
    cb.eventLeft = 0;
    cb.eventRight = 0;
    cb.rawButtons = 0;
    cb.eventCode = 0;
    cb.eventChar = 0;

    InputEvent event;
    bool pending = p.backend->peekEvent(&event, 0);
    if (pending && event.type != InputEvent::Type::pointer) {
        // Keys are looked at first: a key typed while a button is held is a key. A paste
        // is its key without a meaning here: only the line editor takes text.
        std::uint8_t ch = event.key.charCode;
        std::uint8_t code = event.key.scanCode;
        // 224 marks the grey keys; without a scan code it is the character 224 itself.
        if (ch == scan::grey && code != 0) ch = 0;
        if (code == 0 && ch == 0) code = scan::ctrlBreak;
        cb.eventCode = code;
        cb.eventChar = ch;
        cb.eventShift = event.key.shiftState;
        return 2;
    }
    if (pending) {
        // One pointer event a look, so that a press followed at once by its release is
        // still seen down by one look.
        trackPointerEvent(p.pointer, event.pointer);
        p.backend->popEvent();
    }
    reportPointer(cb);
    if (cb.eventLeft == 0 && cb.eventRight == 0) {
        cb.eventCode = 0;
        cb.eventChar = 0;
        return 0;
    }
    return 1;
}

void pollInput(ControlBlock& cb, std::string& key) {
    Platform& p = platform();
    key.clear();
    InputEvent event;
    if (!p.backend->peekEvent(&event, 0))
        waitIdle([&](int timeoutMs) { return p.backend->peekEvent(&event, timeoutMs); });

    readInputState(cb);
    if (cb.eventLeft == 0 && cb.eventRight == 0 && (cb.eventCode > 0 || cb.eventChar > 0)) {
        key = readKey();
    }
    cb.eventShift = static_cast<std::int16_t>(cb.eventShift & 15);
    if (cb.eventCode == scan::grey && cb.eventChar == 13) cb.eventCode = scan::enter;
    if (cb.eventChar == 0 && cb.eventCode >= scan::alt1 && cb.eventCode <= scan::alt0) {
        cb.eventCode = static_cast<std::int16_t>(cb.eventCode - 118);
        key = std::string(1, '\0') + static_cast<char>(cb.eventCode);
    }
}

}  // namespace tolmir
