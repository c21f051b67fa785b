// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stderr_run_view.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "util/standard_text.h"

namespace tolmir::cli {

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

StderrRunView::StderrRunView(std::FILE* out, bool showPercentages)
    : out_(out), showPercentages_(showPercentages) {}

StderrRunView::~StderrRunView() {
    finishLine();
}

void StderrRunView::finishLine() {
    if (shownPercent_ < 0) return;
    writeText(out_, "\n");
    shownPercent_ = -1;
}

void StderrRunView::announcePhase(const std::string& title) {
    finishLine();
    writeLine(out_, title);
}

void StderrRunView::startProgress() {
    finishLine();
}

void StderrRunView::showProgress(std::int32_t item, std::int32_t total) {
    if (!showPercentages_ || total <= 0) return;
    // Written only when the whole percentage changes: at most 101 times a pass.
    int percent = static_cast<int>(100.0 * item / total);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    char shown[16];
    std::snprintf(shown, sizeof shown, "\r%5d%%", percent);
    writeText(out_, shown);
}

void StderrRunView::showMessage(const std::vector<std::string>& lines) {
    finishLine();
    for (const std::string& line : lines) writeLine(out_, line);
}

void StderrRunView::reportFailure(const Status& status) {
    finishLine();
    writeLine(out_, "tolmir: " + status.message());
}

}  // namespace tolmir::cli
