#include "cli/stderr_run_view.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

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
    std::fputc('\n', out_);
    shownPercent_ = -1;
}

void StderrRunView::announcePhase(const std::string& title) {
    finishLine();
    std::fprintf(out_, "%s\n", title.c_str());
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
    std::fprintf(out_, "\r%5d%%", percent);
    std::fflush(out_);
}

void StderrRunView::showMessage(const std::vector<std::string>& lines) {
    finishLine();
    for (const std::string& line : lines) std::fprintf(out_, "%s\n", line.c_str());
}

void StderrRunView::reportFailure(const Status& status) {
    finishLine();
    std::fprintf(out_, "tolmir: %s\n", status.message().c_str());
}

}  // namespace tolmir::cli
