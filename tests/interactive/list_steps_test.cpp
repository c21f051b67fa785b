// SPDX-License-Identifier: GPL-3.0-or-later
// The two list screens in the interactive run on the scripted console: a quit in either
// stops the run with the stop message and leaves the database as it was.

#include "interactive/list_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "interactive/interactive_run.h"
#include "support/array_store.h"
#include "support/memory_emulation.h"
#include "testing/program.h"
#include "testing/scripted_console.h"
#include "testing/store_test.h"
#include "testing/temp_dir.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

class ListStepsInTheRun : public testing::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing::generateDatabase(
            dir.path(), {"--names", "30", "--individuals", "200", "--marriages", "60"}));
        for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) {
            before += dir.read(name);
        }
        // Through the warning (F1) and the rules menu (Esc) into the editor.
        console.backend.add({key(scan::f1), key(scan::esc, 27)});
    }

    int run() {
        InteractiveSettings settings;
        settings.fs = &systemFileSystem();
        settings.commandLineDirectory = dir.path();
        settings.editor = nameListEditorStep();
        settings.review = changeReviewStep();
        ControlBlock cb;
        return runInteractive(settings, cb);
    }

    void expectUntouched() {
        std::string after;
        for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) after += dir.read(name);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(dir.exists("CHANGES.LST"));
        EXPECT_FALSE(dir.exists("NAME2.OLD"));
        EXPECT_FALSE(dir.exists("NAME2.NEW"));
        EXPECT_NE(console.dump().find("TOLMIR has stopped processing at your direction."),
                  std::string::npos)
            << console.dump();
    }

    ScriptedConsole console;
    TempDir dir;
    std::string before;
};

TEST_F(ListStepsInTheRun, QuitInTheEditorAfterChangesStopsTheRun) {
    // Item 3 of the generated list is a used name: its deletion is recorded.
    console.backend.add({key(scan::down), key(scan::down), key(scan::del), key(scan::altF5, 0, 8)});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(console.backend.pending(), 0u);
    expectUntouched();
}

TEST_F(ListStepsInTheRun, QuitInTheReviewAfterAWithdrawalStopsTheRun) {
    // The last two names (both used) deleted, Esc to the review, one withdrawn, then Quit.
    console.backend.add({key(scan::end), key(scan::del), key(scan::up), key(scan::del),
                         key(scan::esc, 27), readingTime(), key(scan::del),
                         key(scan::altF5, 0, 8)});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(console.backend.pending(), 0u);
    expectUntouched();
}

}  // namespace
}  // namespace tolmir
