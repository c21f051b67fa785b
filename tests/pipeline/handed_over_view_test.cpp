// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/handed_over_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "recording_run_view.h"

namespace tolmir {
namespace {

class Recorder : public testing::RecordingRunView {
  public:
    void clearScreen() override { events.push_back("clear"); }
    void waitForKey() override { events.push_back("key"); }
};

// Calls such as the rebuild of the names makes: passes of many items one after another,
// a pass whose items double, a scale without items, messages between them.
void script(RunView& view) {
    view.announcePhase("Clearing names no longer required");
    view.announcePhase("Alphabetizing the names");
    view.startProgress();
    for (std::int32_t item = 1; item <= 64; item *= 2) view.showProgress(item, 64);
    view.announcePhase("Developing new left and right links");
    view.showMessage({"The root name was not found.  Initiating a detailed search to verify."});
    view.clearScreen();
    view.showMessage({"", "Root name verified not present.", ""});
    view.announcePhase("Alphabetizing the names");
    view.startProgress();
    view.announcePhase("Writing the new NAME2.DAT file");
    view.startProgress();
    for (std::int32_t item = 1; item <= 10000; ++item) view.showProgress(item, 10000);
    // The same items again, and one pass going on into another of a different total.
    for (std::int32_t item = 1; item <= 3; ++item) view.showProgress(item, 3);
    for (std::int32_t item = 4; item <= 5; ++item) view.showProgress(item, 9);
    view.showProgress(5, 9);
    view.reportFailure(Status::ioError("cannot write /d/NAME2.NEW: No space left on device"));
    view.waitForKey();
}

TEST(HandedOverViewTest, TheCallsOfASecondThreadReachTheViewAsMadeInLine) {
    Recorder inLine;
    script(inLine);

    Recorder shown;
    HandedOverView handed;
    std::thread worker([&] {
        script(handed);
        handed.end();
    });
    handed.replayInto(shown);
    worker.join();
    EXPECT_EQ(shown.events, inLine.events);
}

TEST(HandedOverViewTest, ReplayAfterTheEndAndOfNothing) {
    Recorder inLine;
    script(inLine);
    Recorder shown;
    HandedOverView handed;
    script(handed);
    handed.end();
    handed.replayInto(shown);
    EXPECT_EQ(shown.events, inLine.events);

    HandedOverView none;
    none.end();
    Recorder nothing;
    none.replayInto(nothing);
    EXPECT_TRUE(nothing.events.empty());
}

}  // namespace
}  // namespace tolmir
