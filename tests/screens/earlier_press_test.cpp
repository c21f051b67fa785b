// SPDX-License-Identifier: GPL-3.0-or-later
// A press that ended one list screen is not a press in the next one.

#include <gtest/gtest.h>

#include <string>

#include "input/poll_input.h"
#include "list_screen_fixture.h"
#include "pipeline/name_run.h"
#include "screens/change_review.h"

namespace tolmir {
namespace {

class EarlierPressTest : public testing::ListScreenTest {
  protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        makeTable({{"Jones", 4}, {"Smith", 7}, {"Smyth", 2}});
        recordChange(3, 2);
        setListBox(cb);
    }
};

TEST_F(EarlierPressTest, TheEditorsProceedClickStopsAtTheReview) {
    // The editor took the press on its Proceed and ended; the release has not come yet.
    console.backend.add({press(25, 5)});
    std::string taken;
    pollInput(cb, taken);
    ASSERT_EQ(cb.eventLeft, 1);

    // The review's own Proceed is under the held button: only the quit acts.
    console.backend.add({readingTime(), release(25, 5), key(scan::altF5, 0, 8)});
    EXPECT_EQ(runScreen(runChangeReview), -1);
}

TEST_F(EarlierPressTest, AClickMadeBeforeTheReviewWasDrawnIsNotTaken) {
    // A click on Proceed while a long phase was shown, waiting unread; then Alt+F5.
    console.backend.deliver(press(25, 5));
    console.backend.deliver(release(25, 5));
    console.backend.add({readingTime(), key(scan::altF5, 0, 8)});
    EXPECT_EQ(runScreen(runChangeReview), -1);
}

}  // namespace
}  // namespace tolmir
