// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the run shows on the screen: each phase on the repainted title screen with its
// title centred in the message window, the progress scale and bar on rows 24 and 25, and
// the messages and error reports at the cursor, kept for the normal terminal afterwards.
// Only the thread that shows the run calls it (work on another thread reaches it through a
// HandedOverView).

#include <cstdint>

#include "pipeline/run_view.h"
#include "screens/window.h"
#include "support/control_block.h"

namespace tolmir {

class ScreenRunView : public RunView {
  public:
    ScreenRunView(WindowSpec& messageWindow, ControlBlock& cb)
        : messageWindow_(messageWindow), cb_(cb) {}

    void announcePhase(const std::string& title) override;
    void startProgress() override;
    void showProgress(std::int32_t item, std::int32_t total) override;
    void showMessage(const std::vector<std::string>& lines) override;
    // The report on a screen of its own; waits for a key so that it can be read.
    void reportFailure(const Status& status) override;
    void clearScreen() override;
    // The keyboard alone, until a key arrives or a termination signal.
    void waitForKey() override;

  private:
    // A frame the user is promised: a phase's title, a pass's full bar.
    void presentPromisedFrame();
    void keepPromisedFrame();

    WindowSpec& messageWindow_;
    ControlBlock& cb_;
    int shownPercent_ = -1;
    int shownCells_ = -1;
    bool promised_ = false;
    std::uint64_t promisedAt_ = 0;  // microseconds of the platform's clock
};

// Shows `title` alone in the message window centred on it, over the title screen.
void announcePhaseOnScreen(WindowSpec& messageWindow, const std::string& title, ControlBlock& cb);

// The progress line for an item: the whole percentage in five columns, a blank, and a
// bar of half as many cells of character 223.
std::string progressLine(std::int32_t item, std::int32_t total);

}  // namespace tolmir
