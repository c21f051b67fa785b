// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/windows/windows_console_backend.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "console/cp437.h"
#include "util/standard_text.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr auto frameInterval = std::chrono::milliseconds(33);

// Set by a stop signal's handler (on its own thread) so that an input wait ends at once.
HANDLE gWakeEvent = nullptr;
std::optional<StopSignals> gStopSignals;
// The backend that holds the console, for the way out of a fatal error.
WindowsConsoleBackend* gActive = nullptr;

void wakeInput() {
    if (gWakeEvent) SetEvent(gWakeEvent);
}

// The PC's attribute byte is the console's own: blue, green, red, bright for the
// foreground, the same four for the background, where the blink bit shows as a bright
// background, as the console shows it.
WORD consoleAttribute(std::uint8_t attr) {
    return static_cast<WORD>(attr);
}

wchar_t glyph(std::uint8_t ch) {
    if (ch == 0 || ch == 255) return L' ';
    return static_cast<wchar_t>(cp437ToUnicode(ch));
}

void fitTo80By25(HANDLE screen) {
    const COORD size{ScreenBuffer::columns, ScreenBuffer::rows};
    const SMALL_RECT window{0, 0, ScreenBuffer::columns - 1, ScreenBuffer::rows - 1};
    // The window must fit in the buffer at every step: shrink first, then grow, in
    // whichever order works; a console that allows neither keeps its size.
    if (!SetConsoleScreenBufferSize(screen, size)) {
        SetConsoleWindowInfo(screen, TRUE, &window);
        SetConsoleScreenBufferSize(screen, size);
    }
    SetConsoleWindowInfo(screen, TRUE, &window);
}

}  // namespace

bool stdioIsConsole() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
           GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void stopConsoleSession() {
    if (gActive) gActive->stop();
}

void holdConsoleWhenOursAlone(std::FILE* stream) {
    static bool held = false;  // once, whichever way out comes first
    if (held) return;
    held = true;
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD savedMode;
    if (!GetConsoleMode(input, &savedMode)) return;
    writeLine(stream, "Press any key to close this window");
    SetConsoleMode(input, 0);
    for (;;) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) break;
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
        // Shift, Ctrl and Alt alone are no key to the user.
        if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL) continue;
        break;
    }
    SetConsoleMode(input, savedMode);
}

WindowsConsoleBackend::~WindowsConsoleBackend() {
    stop();
}

Status WindowsConsoleBackend::start() {
    if (started_) return Status::ok();
    if (!stdioIsConsole()) return Status::refused("standard input and output are not a console");
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    savedOutput_ = GetStdHandle(STD_OUTPUT_HANDLE);
    GetConsoleMode(input_, &savedInputMode_);
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE)
        return Status::ioError("cannot open a console screen buffer");
    fitTo80By25(screen_);
    SetConsoleActiveScreenBuffer(screen_);
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    gWakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    gStopSignals.emplace(wakeInput);
    // exit() from anywhere (a fatal error's report) gives the console back too.
    // exit() after a fatal error's report holds a console of its own too, once the console
    // is given back (the handlers run last first).
    static const bool atExitInstalled =
        std::atexit([] { holdConsoleWhenOursAlone(stderr); }) == 0 &&
        std::atexit(stopConsoleSession) == 0;
    (void)atExitInstalled;
    started_ = true;
    gActive = this;
    redraw_ = true;
    lastFrame_ = {};
    return Status::ok();
}

void WindowsConsoleBackend::stop() {
    if (!started_) return;
    started_ = false;
    gActive = nullptr;
    gStopSignals.reset();
    SetConsoleMode(input_, savedInputMode_);
    SetConsoleActiveScreenBuffer(savedOutput_);
    CloseHandle(screen_);
    screen_ = INVALID_HANDLE_VALUE;
    if (gWakeEvent) CloseHandle(gWakeEvent);
    gWakeEvent = nullptr;
}

void WindowsConsoleBackend::present(const ScreenBuffer& screen, bool waitingForInput) {
    if (!started_) return;
    auto now = std::chrono::steady_clock::now();
    if (!waitingForInput && !redraw_ && now - lastFrame_ < frameInterval) return;
    lastFrame_ = now;
    draw(screen);
}

void WindowsConsoleBackend::draw(const ScreenBuffer& screen) {
    CHAR_INFO cells[ScreenBuffer::rows * ScreenBuffer::columns];
    for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        cells[i].Char.UnicodeChar = glyph(screen.cells[i].ch);
        cells[i].Attributes = consoleAttribute(screen.cells[i].attr);
    }
    SMALL_RECT area{0, 0, ScreenBuffer::columns - 1, ScreenBuffer::rows - 1};
    WriteConsoleOutputW(screen_, cells, COORD{ScreenBuffer::columns, ScreenBuffer::rows},
                        COORD{0, 0}, &area);
    const CursorState& cursor = screen.cursor;
    CONSOLE_CURSOR_INFO shape;
    const int lines =
        cursor.endLine >= cursor.startLine ? cursor.endLine - cursor.startLine + 1 : 2;
    shape.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / 8, 1, 100));
    shape.bVisible = cursor.visible ? TRUE : FALSE;
    SetConsoleCursorInfo(screen_, &shape);
    if (cursor.visible)
        SetConsoleCursorPosition(screen_, COORD{static_cast<SHORT>(cursor.column - 1),
                                                static_cast<SHORT>(cursor.row - 1)});
    shown_ = screen;
    redraw_ = false;
}

bool WindowsConsoleBackend::peekEvent(InputEvent* event, int timeoutMs) {
    if (!started_) return false;
    if (queue_.empty()) pump(0);
    if (queue_.empty() && timeoutMs > 0 && stopSignal() == 0) pump(timeoutMs);
    if (queue_.empty()) return false;
    *event = queue_.front();
    return true;
}

void WindowsConsoleBackend::popEvent() {
    if (!queue_.empty()) queue_.pop_front();
}

bool WindowsConsoleBackend::hasPointer() const {
    return started_;
}

void WindowsConsoleBackend::bell() {
    if (started_) MessageBeep(MB_OK);
}

// Beep plays the tone on the PC's speaker or the sound card and returns when it ends; a
// system without either refuses it, and gets the message beep instead.
bool WindowsConsoleBackend::sound(int frequency, int milliseconds) {
    if (!started_ || frequency < 37 || frequency > 32767) return false;
    return Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(milliseconds)) != 0;
}

void WindowsConsoleBackend::giveBack() {
    stopConsoleSession();
}

void WindowsConsoleBackend::pump(int timeoutMs) {
    if (timeoutMs > 0) {
        HANDLE waits[] = {input_, gWakeEvent};
        if (WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
            return;
    }
    for (;;) {
        DWORD pending = 0;
        if (!GetNumberOfConsoleInputEvents(input_, &pending) || pending == 0) break;
        INPUT_RECORD records[64];
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, records, 64, &got) || got == 0) break;
        for (DWORD i = 0; i < got; ++i)
            if (std::optional<InputEvent> e = translator_.translate(records[i]))
                queue_.push_back(*e);
    }
    if (translator_.takeResized()) {
        // The user changed the window: ours again, and everything drawn anew.
        fitTo80By25(screen_);
        draw(shown_);
    }
}

}  // namespace tolmir
