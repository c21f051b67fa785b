// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run as the non-interactive front end shows it: phase titles and messages, one a
// line, on standard error; a percentage that rewrites itself only when standard error is
// a terminal, so that logs of scripted runs stay plain.

#include <cstdio>

#include "pipeline/run_view.h"

namespace tolmir::cli {

class StderrRunView : public RunView {
  public:
    StderrRunView(std::FILE* out, bool showPercentages);
    ~StderrRunView() override;

    void announcePhase(const std::string& title) override;
    void startProgress() override;
    void showProgress(std::int32_t item, std::int32_t total) override;
    void showMessage(const std::vector<std::string>& lines) override;
    void reportFailure(const Status& status) override;

    // Ends a percentage line still open.
    void finishLine();

  private:
    std::FILE* out_;
    bool showPercentages_;
    int shownPercent_ = -1;  // the percentage on the open line; -1 when none is open
};

// True when the stream is a terminal.
bool isTerminal(std::FILE* stream);

}  // namespace tolmir::cli
