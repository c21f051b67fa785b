// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The view of work done on a second thread: every call is kept, in order, for the thread
// that shows the run to pass on to the real view (which only that thread may call), so
// that the user sees the same calls as when the work is done in line. Calls of
// showProgress for one item after another are kept as one run of items, and reach the
// shared list a batch at a time, so that a pass of many items costs next to nothing.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/run_view.h"
#include "util/status.h"

namespace tolmir {

class HandedOverView : public RunView {
  public:
    // Called on the working thread.
    void announcePhase(const std::string& title) override;
    void startProgress() override;
    void showProgress(std::int32_t item, std::int32_t total) override;
    void showMessage(const std::vector<std::string>& lines) override;
    void reportFailure(const Status& status) override;
    void clearScreen() override;
    void waitForKey() override;
    // The working thread's last call: nothing follows.
    void end();

    // Called on the thread that shows the run: passes every call on to `view` in order,
    // as each becomes known, until end().
    void replayInto(RunView& view);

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
    // Hands the run of progress in hand and then `call`, if any, to the shared list.
    void publish(std::optional<Call> call);

    // The working thread's own run of progress not yet handed over.
    Call run_;
    bool runHeld_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;  // under mutex_
    bool ended_ = false;       // under mutex_
};

}  // namespace tolmir
