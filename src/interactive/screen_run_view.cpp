// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/screen_run_view.h"

#include <cstdio>

#include "console/console.h"
#include "console/frames.h"
#include "console/platform.h"
#include "input/wait.h"
#include "screens/fixed_screens.h"
#include "screens/kept_lines.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr char percentScale[] = "   %  1                       50                     100";
constexpr std::uint64_t tickMicros = 54925;  // 1/18.2 s

// During a pass the program does not wait for input; the pace of frames decides which of
// these reach the terminal.
void showWhileWorking() {
    presentScreen(Frame::whileWorking);
}

int percentOf(std::int32_t item, std::int32_t total) {
    return static_cast<int>(100.0 * static_cast<double>(item) / static_cast<double>(total));
}

int cellsOf(std::int32_t item, std::int32_t total) {
    return static_cast<int>(50.0 * static_cast<double>(item) / static_cast<double>(total));
}

}  // namespace

void announcePhaseOnScreen(WindowSpec& messageWindow, const std::string& title, ControlBlock& cb) {
    messageWindow.left = static_cast<std::int16_t>(38 - static_cast<int>(title.size()) / 2);
    drawTitleScreen();
    const std::string lines[] = {title};
    showWindow(messageWindow, lines, "", "", cb);
}

std::string progressLine(std::int32_t item, std::int32_t total) {
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5d ", percentOf(item, total));
    const int cells = cellsOf(item, total);
    return std::string(percent) +
           std::string(static_cast<std::size_t>(cells > 0 ? cells : 0), '\xDF');
}

void ScreenRunView::announcePhase(const std::string& title) {
    keepPromisedFrame();
    announcePhaseOnScreen(messageWindow_, title, cb_);
    shownPercent_ = -1;
    shownCells_ = -1;
    // Seen before the phase's work starts, however soon after the last frame it comes.
    presentPromisedFrame();
}

void ScreenRunView::presentPromisedFrame() {
    presentScreen(Frame::mustShow);
    promisedAt_ = platform().clock->microseconds();
    promised_ = true;
}

// Phases replayed from a second thread arrive one right after another; the last title or
// full bar stays up one clock tick, about a twentieth of a second, before the next phase
// replaces it. A phase that took longer than that waits for nothing.
void ScreenRunView::keepPromisedFrame() {
    if (!promised_) return;
    Clock& clock = *platform().clock;
    if (clock.microseconds() - promisedAt_ < tickMicros) clock.waitTicks(1);
}

void ScreenRunView::startProgress() {
    setColours(7, 0);
    writeAt(24, 1, percentScale);
    shownPercent_ = -1;
    shownCells_ = -1;
}

void ScreenRunView::showProgress(std::int32_t item, std::int32_t total) {
    if (total <= 0) return;
    // Called for every item: only a change of the figures reaches the screen.
    const int percent = percentOf(item, total);
    const int cells = cellsOf(item, total);
    if (percent == shownPercent_ && cells == shownCells_) return;
    shownPercent_ = percent;
    shownCells_ = cells;
    setColours(7, 0);
    writeAt(25, 1, progressLine(item, total));
    // The pass's last frame, its bar full, is seen however fast the pass went.
    if (item == total)
        presentPromisedFrame();
    else
        showWhileWorking();
}

void ScreenRunView::showMessage(const std::vector<std::string>& lines) {
    setColours(7, 0);
    writeKeptLines(lines);
    showWhileWorking();
}

void ScreenRunView::reportFailure(const Status& status) {
    clearScreen();
    // Long reports (where every file of an unfinished replacement is) break at blanks.
    std::vector<std::string> lines = {"TOLMIR had to stop because of an error:", ""};
    for (std::string& line : wrapText(status.message(), 79)) lines.push_back(std::move(line));
    lines.push_back("");
    writeKeptLocaleLines(lines);
    writeAtCursor("Hit any key to continue.", true);
    waitForKeyCode();
}

void ScreenRunView::clearScreen() {
    setColours(7, 0);
    ::tolmir::clearScreen();
    forgetKeptLines();
}

void ScreenRunView::waitForKey() {
    waitForKeyCode();
}

}  // namespace tolmir
