// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The view of work done on a second thread: every call is kept, in order, for the thread
// that shows the run to pass on to the real view (which only that thread may call), so
// that the user sees the same calls as when the work is done in line. Calls of
// showProgress for one item after another are kept as one run of items, and handed over
// a batch at a time, so that a pass of many items costs next to nothing.
//
// The working thread makes the RunView calls and then end(); the thread that shows the
// run replays them. Calls made with no one replaying are kept (nothing waits for room),
// so the working thread never waits for the screen.

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/run_view.h"
#include "util/hand_off.h"
#include "util/status.h"

namespace tolmir {

class HandedOverView final : public RunView {
  public:
    // Called on the working thread.
    void announcePhase(const std::string& title) override;
    void startProgress() override;
    void showProgress(std::int32_t item, std::int32_t total) override;
    void showMessage(const std::vector<std::string>& lines) override;
    void reportFailure(const Status& status) override;
    void clearScreen() override;
    void waitForKey() override;
    // showProgress for each of items first to last (none when last < first).
    void showProgressRun(std::int32_t first, std::int32_t last, std::int32_t total);
    // The working thread's last call: nothing follows.
    void end();

    // Called on the thread that shows the run: passes every call on to `view` in order,
    // as each becomes known, until end().
    void replayInto(RunView& view);
    // The same up to and including the next startProgress: false when end() came first.
    bool replayThroughScale(RunView& view);

  private:
    enum class Kind { phase, scale, progress, message, failure, clear, key };
    struct Call {
        Kind kind = Kind::phase;
        std::string title;
        std::vector<std::string> lines;
        Status status;
        std::int32_t first = 0;  // progress: items first to last of total
        std::int32_t last = 0;
        std::int32_t total = 0;
    };

    static Call callOf(Kind kind);
    // Hands over the run of progress in hand, if any, and then `call`.
    void publish(Call* call);
    void publishRun();
    // Replays calls until `until` has been replayed (or the end: false).
    bool replay(RunView& view, const Kind* until);

    // The working thread's own run of progress not yet handed over.
    Call run_;
    bool runHeld_ = false;

    HandOff<Call> calls_;  // no limit
    Call taken_;           // the replaying thread's
};

}  // namespace tolmir
