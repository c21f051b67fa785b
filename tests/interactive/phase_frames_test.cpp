// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the terminal while a run works: a phase title, and the screen before a pause,
// however soon after the last frame they come.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/screen_dump.h"
#include "input/start_input.h"
#include "interactive/interactive_run.h"
#include "interactive/screen_run_view.h"
#include "screens/kept_lines.h"
#include "support/play_sound.h"
#include "testing/program.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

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

// A phase replayed right after the one before leaves that one's title (or full bar) up for
// a tick before replacing it; a phase that lasted longer holds nothing up.
TEST_F(PhaseFramesTest, APromisedFrameStaysATickBeforeTheNextPhaseReplacesIt) {
    struct Case {
        const char* what;
        std::uint64_t lastedMs;
        bool fullBar;
        std::uint64_t ticksHeld;
    };
    for (const Case& c :
         {Case{"title after title", 0, false, 1}, Case{"after a full bar", 0, true, 1},
          Case{"after a long phase", 60, false, 0},
          Case{"after a long phase's bar", 60, true, 0}}) {
        SCOPED_TRACE(c.what);
        view.announcePhase("Clearing names no longer required");
        if (c.fullBar) {
            view.startProgress();
            view.showProgress(1, 1);
        }
        console.clock.advanceMilliseconds(c.lastedMs);
        const std::uint64_t before = console.clock.ticksWaited();
        view.announcePhase("Alphabetizing the names");
        EXPECT_EQ(console.clock.ticksWaited() - before, c.ticksHeld);
        console.clock.advanceMilliseconds(100);
    }
}

TEST_F(PhaseFramesTest, TheScreenIsPresentedBeforeATonesPause) {
    view.announcePhase("Counting marriages");
    view.startProgress();
    console.clock.advanceMilliseconds(40);
    view.showProgress(1, 4);
    view.showProgress(2, 4);  // held back
    EXPECT_EQ(presentedRow(25).substr(0, 6), "   25 ");
    playSound(1);
    EXPECT_EQ(presentedRow(25).substr(0, 6), "   50 ");
}

// What a whole run puts on the terminal, however short its phases and whichever thread
// did their work: every phase's title, and each pass's full bar, in the order of the
// phases. The rebuild of the names is replayed from a second thread in a burst at the end
// of the rewrite; none of it may go by unpresented.
TEST(PhaseFramesOfARunTest, EveryTitleAndEachPassesFullBarArePresentedInOrder) {
    struct Phase {
        const char* title;
        bool bar;  // a pass with progress, whose last frame shows the full bar
    };
    const Phase phases[] = {
        {"Gathering information", true},
        {"Search each individual and count the names", true},
        {"Search the marriages and count the names", true},
        {"Alphabetizing the names", false},
        {"Re-ordering the names", false},
        {"Establishing the new order of names", false},
        {"Establishing the new INDIV2.DAT", true},
        {"Establishing the new MARR2.DAT", true},
        {"Clearing names no longer required", false},
        {"Alphabetizing the names", true},
        {"Developing new left and right links", false},
        {"Writing the new NAME2.DAT file", true},
    };
    std::vector<std::string> expected;
    for (const Phase& phase : phases) {
        expected.emplace_back(phase.title);
        if (phase.bar) expected.push_back(std::string(phase.title) + ": full bar");
    }

    testing::ScriptedConsole console;
    ControlBlock cb;
    startInput(cb);
    forgetKeptLines();
    testing::TempDir tmp;
    testing::generateDatabase(tmp.path(),
                              {"--names", "120", "--individuals", "300", "--marriages", "80"});
    // Each frame presented while a phase's title stands in the message window: the title
    // once, and the full bar once for each time it is shown.
    std::vector<std::string> presented;
    std::string title;
    bool barSeen = false;
    console.backend.onPresent = [&](const ScreenBuffer& screen) {
        const std::string row = dumpRow(screen, 22);
        std::string now;
        for (const Phase& phase : phases)
            if (row.find(phase.title) != std::string::npos) now = phase.title;
        if (now.empty()) {
            title.clear();
            return;
        }
        if (now != title) {
            title = now;
            barSeen = false;
            presented.push_back(title);
        }
        if (!barSeen && dumpRow(screen, 25).starts_with("  100 ")) {
            barSeen = true;
            presented.push_back(title + ": full bar");
        }
    };
    InteractiveSettings settings;
    settings.fs = &systemFileSystem();
    settings.commandLineDirectory = tmp.path();
    console.backend.add({key(scan::f1), text("0")});
    ASSERT_EQ(runInteractive(settings, cb), 0);
    EXPECT_EQ(presented, expected);
}

}  // namespace
}  // namespace tolmir
