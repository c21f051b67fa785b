// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_backend.h"

#include <curses.h>

#include "console/terminal/terminal_session.h"
#include "util/stop_signals.h"

namespace tolmir {

TerminalBackend::~TerminalBackend() {
    stop();
}

Status TerminalBackend::start() {
    if (started_) return Status::ok();
    Status status = startTerminalSession();
    if (!status) return status;
    started_ = true;
    renderer_.prepare();
    input_.prepare();
    // Drag reports go after the first refresh: the one that turns the mouse on would
    // cancel them.
    renderer_.redrawAll();
    input_.enableDragReports();
    input_.enableBracketedPaste();
    return Status::ok();
}

void TerminalBackend::stop() {
    if (!started_) return;
    started_ = false;
    stopTerminalSession();
}

void TerminalBackend::present(const ScreenBuffer& screen, bool waitingForInput) {
    (void)waitingForInput;  // the console decides which frames come here
    if (started_) renderer_.draw(screen);
}

bool TerminalBackend::peekEvent(InputEvent* event, int timeoutMs) {
    if (!started_) return false;
    auto& queue = input_.queue();
    // While the request to enlarge the window shows, nothing is handed out: what came
    // before waits for the screen it was meant for.
    if (queue.empty() || !renderer_.fits()) pump(0);
    if ((queue.empty() || !renderer_.fits()) && timeoutMs > 0 && stopSignal() == 0) {
        pump(timeoutMs);
    }
    if (queue.empty() || !renderer_.fits()) return false;
    *event = queue.front();
    return true;
}

void TerminalBackend::popEvent() {
    auto& queue = input_.queue();
    if (!queue.empty()) queue.pop_front();
}

void TerminalBackend::takeDeliveredPointerEvents(std::vector<PointerEvent>* events) {
    if (!started_) return;
    pump(0);
    auto& queue = input_.queue();
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->type == InputEvent::Type::pointer) {
            events->push_back(it->pointer);
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
}

bool TerminalBackend::hasPointer() const {
    return started_ && input_.hasPointer();
}

void TerminalBackend::bell() {
    if (started_) beep();
}

void TerminalBackend::giveBack() {
    stopTerminalSession();
}

void TerminalBackend::pump(int timeoutMs) {
    if (timeoutMs > 0 && !input_.wait(timeoutMs)) return;
    bool resumed = takeTerminalResumed();
    bool resized = input_.drain();
    if (resized || resumed) renderer_.redrawAll();
    if (resumed) {
        input_.enableDragReports();
        input_.enableBracketedPaste();
    }
    if (renderer_.fits() && input_.takeDiscarded()) beep();
}

}  // namespace tolmir
