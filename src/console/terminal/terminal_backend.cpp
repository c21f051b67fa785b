#include "console/terminal/terminal_backend.h"

#include <curses.h>

#include "console/terminal/terminal_session.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(33);

}  // namespace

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
    lastFrame_ = {};
    return Status::ok();
}

void TerminalBackend::stop() {
    if (!started_) return;
    started_ = false;
    stopTerminalSession();
}

void TerminalBackend::present(const ScreenBuffer& screen, bool waitingForInput) {
    if (!started_) return;
    auto now = std::chrono::steady_clock::now();
    if (!waitingForInput && now - lastFrame_ < kFrameInterval) return;
    lastFrame_ = now;
    renderer_.draw(screen);
}

bool TerminalBackend::peekEvent(InputEvent* event, int timeoutMs) {
    if (!started_) return false;
    auto& queue = input_.queue();
    if (queue.empty()) pump(0);
    if (queue.empty() && timeoutMs > 0 && stopSignal() == 0) pump(timeoutMs);
    if (queue.empty()) return false;
    *event = queue.front();
    return true;
}

void TerminalBackend::popEvent() {
    auto& queue = input_.queue();
    if (!queue.empty()) queue.pop_front();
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
    if (resumed) input_.enableDragReports();
}

}  // namespace tolmir
