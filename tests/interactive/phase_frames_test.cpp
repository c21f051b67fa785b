// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the terminal while a run works: a phase title, and the screen before a pause,
// however soon after the last frame they come.

#include <gtest/gtest.h>

#include <string>

#include "doubles/screen_dump.h"
#include "input/start_input.h"
#include "interactive/screen_run_view.h"
#include "support/play_sound.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

class PhaseFramesTest : public ::testing::Test {
  protected:
    PhaseFramesTest() { startInput(cb); }

    std::string presentedRow(int row) { return dumpRow(console.backend.lastPresented(), row); }

    testing::ScriptedConsole console;
    ControlBlock cb;
    WindowSpec message = messageWindowSpec();
    ScreenRunView view{message, cb};
};

TEST_F(PhaseFramesTest, APhaseTitleReachesTheTerminalRightAfterAProgressFrame) {
    view.announcePhase("Counting marriages");
    view.startProgress();
    for (int item = 1; item <= 82; ++item) view.showProgress(item, 100);  // no time passes
    view.announcePhase("Alphabetizing the names");
    EXPECT_NE(presentedRow(22).find("Alphabetizing the names"), std::string::npos)
        << presentedRow(22);
}

TEST_F(PhaseFramesTest, TheScreenIsPresentedBeforeATonesPause) {
    view.announcePhase("Counting marriages");
    view.startProgress();
    console.clock.advanceMilliseconds(40);
    view.showProgress(1, 2);
    view.showProgress(2, 2);  // held back
    EXPECT_EQ(presentedRow(25).substr(0, 6), "   50 ");
    playSound(1);
    EXPECT_EQ(presentedRow(25).substr(0, 6), "  100 ");
}

}  // namespace
}  // namespace tolmir
