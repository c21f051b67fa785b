// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A RunView for tests that keeps what the pipeline showed, in order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/run_view.h"

namespace tolmir::testing {

class RecordingRunView : public RunView {
  public:
    // One line per event: "phase <title>", "scale", "progress <item>/<total>".
    std::vector<std::string> events;

    void announcePhase(const std::string& title) override { events.push_back("phase " + title); }
    void startProgress() override { events.push_back("scale"); }
    void showProgress(std::int32_t item, std::int32_t total) override {
        events.push_back("progress " + std::to_string(item) + "/" + std::to_string(total));
    }
    void showMessage(const std::vector<std::string>& lines) override {
        for (const std::string& line : lines) events.push_back("message " + line);
    }
    void reportFailure(const Status& status) override {
        events.push_back("failure " + status.message());
    }
};

}  // namespace tolmir::testing
