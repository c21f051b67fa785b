// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user sees of the pipeline: phase titles, progress and messages. The
// non-interactive front end shows them on standard error, the interactive run on the
// title screen, in the message window and on the progress line; the pipeline code is
// the same for both.
//
// Threads: a RunView is called only by the thread that shows the run, the one that
// started it; a screen or a terminal is never drawn from two threads. Work done on a
// second thread shows itself through a HandedOverView, which keeps its calls for that
// thread to replay in order (pipeline/handed_over_view.h).

#include <cstdint>
#include <string>
#include <vector>

#include "util/status.h"

namespace tolmir {

class RunView {
  public:
    virtual ~RunView() = default;

    // A phase begins: its title exactly as the run shows it.
    virtual void announcePhase(const std::string& title) = 0;
    // Before the first item of a pass with progress: the scale.
    virtual void startProgress() = 0;
    // Before each item (1 to total). Called once per item, so it must cost next to nothing.
    virtual void showProgress(std::int32_t item, std::int32_t total) = 0;
    // Lines the run shows and then goes on or ends (sort failures, root-name notices, ...).
    virtual void showMessage(const std::vector<std::string>& lines) = 0;
    // A failing file operation or bad input ends the run: the message names it.
    virtual void reportFailure(const Status& status) = 0;
    // Clears the screen before a message that stands alone (a failed alphabetising
    // sort, the missing root name). Nothing to do where there is no screen.
    virtual void clearScreen() {}
    // Waits for one key from the keyboard after a message that asks for it ("Hit any
    // key to continue."). Nothing to wait for where no one is at the keyboard.
    virtual void waitForKey() {}
};

// A view that shows nothing, for a run whose outcome its caller reports.
class QuietRunView : public RunView {
  public:
    void announcePhase(const std::string&) override {}
    void startProgress() override {}
    void showProgress(std::int32_t, std::int32_t) override {}
    void showMessage(const std::vector<std::string>&) override {}
    void reportFailure(const Status&) override {}
};

}  // namespace tolmir
