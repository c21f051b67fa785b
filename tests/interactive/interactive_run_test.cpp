// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/interactive_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "db/record_count.h"
#include "input/start_input.h"
#include "interactive/run_dialogues.h"
#include "interactive/screen_run_view.h"
#include "screens/kept_lines.h"
#include "testing/fault_file_system.h"
#include "testing/program.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

void generate(const std::string& directory) {
    testing::generateDatabase(directory,
                              {"--names", "120", "--individuals", "300", "--marriages", "80"});
}

// Runs `work` until the screen waits for input the script does not have, so that a test
// can look at a screen the dialogue goes on from.
template <typename Work>
void runUntilItWaits(Work work) {
    EXPECT_THROW(work(), ScriptExhausted);
}

class DialogueTest : public ::testing::Test {
  protected:
    DialogueTest() {
        startInput(cb);
        tmp.makeDirectory("db");
        tmp.write("db/NAME2.DAT", "x");
    }

    bool choose(const std::string& commandLine, std::string* directory) {
        return chooseDirectory(systemFileSystem(), commandLine, windows, directory);
    }

    ScriptedConsole console;
    ControlBlock cb;
    TempDir tmp;
    WindowSpec menu = menuWindowSpec();
    std::string footer = menuFooter();
    DialogueWindows windows{menu, footer, cb};
};

TEST_F(DialogueTest, MissingCommandLineDirectoryIsReportedThenTheMenuIsShown) {
    std::string directory;
    runUntilItWaits([&] { choose(tmp.path() + "nowhere", &directory); });
    EXPECT_EQ(console.row(1), "The directory you have selected does not exist.");
    EXPECT_EQ(console.row(3), "Hit any key to try again.");
    // After the key, the menu rather than the same directory again.
    console.backend.add({text("x")});
    runUntilItWaits([&] { choose(tmp.path() + "nowhere", &directory); });
    EXPECT_EQ(cellText(console.screen(), 8, 24, 29), " Where is NAME2.DAT located? ");
}

TEST_F(DialogueTest, EmptyAnswerIsTheRootWhichHoldsNoDatabase) {
    std::string directory;
    console.backend.add({text("4"), key(scan::enter, 13)});
    runUntilItWaits([&] { choose("", &directory); });
    EXPECT_EQ(directory, "/");
    EXPECT_EQ(console.row(1), "The directory you have selected does not contain NAME2.DAT.");
}

TEST_F(DialogueTest, TypedDirectoryGetsOneFinalSlashAndForwardSlashes) {
    const std::string inside = tmp.path() + "db";
    std::string backslashed = inside;
    backslashed[backslashed.rfind('/')] = '\\';
    for (const std::string& typed : {inside, inside + "/", backslashed + "\\"}) {
        std::string directory;
        console.backend.add({text("4"), text(typed), key(scan::enter, 13)});
        ASSERT_TRUE(choose("", &directory)) << typed;
        EXPECT_EQ(directory, inside + "/") << typed;
    }
}

TEST_F(DialogueTest, DriveChoicesHaveNoDriveHereAndReturnToSystemLeaves) {
    std::string directory;
    console.backend.add({text("1"), text("x"), key(scan::esc, 27)});
    EXPECT_FALSE(choose("", &directory));
    EXPECT_EQ(directory, "A:/");
    console.backend.add({text("0")});
    EXPECT_FALSE(choose("", &directory));
}

TEST_F(DialogueTest, RulesTogglesFollowedByTheirStatusLines) {
    SpellingRules rules;
    console.backend.add({text("2")});
    runUntilItWaits([&] { chooseRules(windows, &rules); });
    EXPECT_TRUE(rules.capitalizeAfterMc);
    EXPECT_EQ(console.row(22), std::string(17, ' ') + "The letter following Mc is capitalized");
    console.backend.add({text("2")});
    runUntilItWaits([&] { chooseRules(windows, &rules); });
    EXPECT_FALSE(rules.capitalizeAfterMc);
    EXPECT_EQ(console.row(22), std::string(17, ' ') + "The letter following Mc is NOT capitalized");
    EXPECT_EQ(console.row(21), std::string(17, ' ') + "First letter case remains as is");
    EXPECT_EQ(cellText(console.screen(), 8, 18, 1), "\xC9");
    console.backend.add({text("1"), text("3"), key(scan::esc, 27)});
    EXPECT_EQ(chooseRules(windows, &rules), RulesAnswer::proceed);
    EXPECT_TRUE(rules.capitalizeFirst);
    EXPECT_TRUE(rules.capitalizeAfterMac);
    console.backend.add({text("4")});
    EXPECT_EQ(chooseRules(windows, &rules), RulesAnswer::changeDirectory);
}

// The accents rule has no menu line; when the command line turns it on, row 24 says so
// in the colours of the other three, which stay as they are.
TEST_F(DialogueTest, AccentsRuleShownBelowTheOtherThreeWhenOn) {
    SpellingRules rules;
    runUntilItWaits([&] { chooseRules(windows, &rules); });
    EXPECT_EQ(console.row(24), "");
    rules.accents = true;
    runUntilItWaits([&] { chooseRules(windows, &rules); });
    EXPECT_EQ(console.row(21), std::string(17, ' ') + "First letter case remains as is");
    EXPECT_EQ(console.row(23),
              std::string(17, ' ') + "The letter following Mac is NOT capitalized");
    EXPECT_EQ(console.row(24), std::string(17, ' ') + "Accented letters follow the same rules");
    EXPECT_EQ(console.screen().at(24, 18).attr, console.screen().at(21, 18).attr);
    EXPECT_EQ(console.screen().at(24, 55).attr, console.screen().at(21, 48).attr);
    console.backend.add({text("2"), text("0")});
    EXPECT_EQ(chooseRules(windows, &rules), RulesAnswer::proceed);
    EXPECT_TRUE(rules.accents);
    EXPECT_TRUE(rules.capitalizeAfterMc);
    EXPECT_EQ(console.row(24), std::string(17, ' ') + "Accented letters follow the same rules");
}

TEST(ProgressTest, HalfWayThrough200ItemsShows50And25Cells) {
    EXPECT_EQ(progressLine(100, 200), "   50 " + std::string(25, '\xDF'));
    EXPECT_EQ(progressLine(1, 3), "   33 " + std::string(16, '\xDF'));
    ScriptedConsole console;
    ControlBlock cb;
    WindowSpec message = messageWindowSpec();
    ScreenRunView view(message, cb);
    view.startProgress();
    view.showProgress(200, 200);
    EXPECT_EQ(console.row(24), "   %  1                       50                     100");
    EXPECT_EQ(cellText(console.screen(), 25, 1, 57), "  100 " + std::string(50, '\xDF') + " ");
}

TEST(CommandLineDirectoryTest, JoinedByBlanksWithSlashesAndCaseKept) {
    EXPECT_EQ(commandLineDirectory({"  My", "Data\\PAF"}), "My Data/PAF");
    EXPECT_EQ(commandLineDirectory({}), "");
}

// Every file of a directory with its content, to show that nothing changed.
std::vector<std::string> snapshot(const TempDir& dir) {
    std::vector<std::string> files;
    for (const std::string& name : dir.names()) files.push_back(name + "=" + dir.read(name));
    return files;
}

class InteractiveRunTest : public ::testing::Test {
  protected:
    InteractiveRunTest() {
        forgetKeptLines();
        generate(tmp.path());
    }

    int run(FileSystem& fs = systemFileSystem()) {
        InteractiveSettings settings;
        settings.fs = &fs;
        settings.commandLineDirectory = tmp.path();
        return runInteractive(settings, cb);
    }

    ScriptedConsole console;
    ControlBlock cb;
    TempDir tmp;
};

TEST_F(InteractiveRunTest, ProceedingRunsEveryPhaseAndRotatesTheFiles) {
    const std::string oldNames = tmp.read("NAME2.DAT");
    console.backend.add({key(scan::f1), text("0")});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(console.row(7).substr(0, 50), "TOLMIR has finished.  Check the results with TAMBO");
    EXPECT_EQ(tmp.read("NAME2.OLD"), oldNames);
    EXPECT_FALSE(tmp.exists("CHANGES.LST"));
    EXPECT_FALSE(tmp.exists("NAME2.NEW"));
    EXPECT_EQ(console.row(12), "The changes made are listed at the end of TOLMIR.RPT.");
    EXPECT_TRUE(tmp.exists("TOLMIR.RPT"));
    EXPECT_EQ(keptLines().size(), 7u);
}

TEST_F(InteractiveRunTest, ChangeTheDirectoryAfterACommandLineStartShowsTheMenu) {
    console.backend.add({key(scan::f1), text("4")});
    runUntilItWaits([&] { run(); });
    EXPECT_EQ(cellText(console.screen(), 8, 24, 29), " Where is NAME2.DAT located? ");
}

TEST_F(InteractiveRunTest, LeavingAtTheWarningOrTheMenuChangesNothing) {
    const std::vector<std::string> before = snapshot(tmp);
    console.backend.add({key(scan::esc, 27)});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(console.row(1), "");
    console.backend.add({key(scan::f1), text("4"), text("0")});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(snapshot(tmp), before);
    EXPECT_TRUE(keptLines().empty());
}

TEST_F(InteractiveRunTest, HeaderCountOfZeroEndsAtTheSortWithArrayBoundsError) {
    std::string names = tmp.read("NAME2.DAT");
    const std::string header = formatNameHeader(0);
    names.replace(0, header.size(), header);
    tmp.write("NAME2.DAT", names);
    const std::vector<std::string> before = snapshot(tmp);
    console.backend.add({key(scan::f1), text("0"), text("x")});
    EXPECT_EQ(run(), 1);
    ASSERT_FALSE(keptLines().empty());
    EXPECT_EQ(keptLines()[0], "Array bounds error.");
    EXPECT_EQ(snapshot(tmp), before);
}

// Refuses to create the new individual file, as a full or read-only disk would.
class NoNewIndividuals : public testing::FaultFileSystem {
  public:
    using FaultFileSystem::FaultFileSystem;
    int step(const std::string& operation, const std::string& path, bool* shortWrite) override {
        if (operation == "create" && path.ends_with("INDIV2.NEW")) return EACCES;
        return FaultFileSystem::step(operation, path, shortWrite);
    }
};

TEST_F(InteractiveRunTest, FailingFileOperationIsReportedAndWaitsForAKey) {
    const std::vector<std::string> before = snapshot(tmp);
    NoNewIndividuals fs(systemFileSystem());
    console.backend.add({key(scan::f1), text("0")});
    runUntilItWaits([&] { run(fs); });
    EXPECT_EQ(console.row(1), "TOLMIR had to stop because of an error:");
    EXPECT_NE(console.row(3).find("INDIV2.NEW"), std::string::npos);
    EXPECT_NE(console.row(3).find("Permission denied"), std::string::npos);

    forgetKeptLines();
    console.backend.add({key(scan::f1), text("0"), text("x")});
    EXPECT_EQ(run(fs), 1);
    EXPECT_EQ(snapshot(tmp), before);
}

}  // namespace
}  // namespace tolmir
