// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGHUP and SIGINT sent to the real program in a real terminal, at several
// screens (the warning, the directory prompt, the rules menu, the name list editor and
// its new name prompt, an error report) and during the phases that follow the editor: every one
// ends through the closing step (the terminal given back, the change list and any partial .NEW file
// removed), with the exit status of the signal, and the database is the old set or, when the signal
// came during the rotation and was held off, the new one.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/program.h"
#include "testing/temp_dir.h"
#include "tmux_pane.h"

namespace tolmir {
namespace {

using testing::processEnded;
using testing::TempDir;
using testing::TmuxPane;

const char* const datNames[] = {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"};

void generate(const std::string& directory, const std::vector<std::string>& sizes) {
    testing::generateDatabase(directory, sizes);
}

std::string tolmir(const std::string& args) {
    return std::string(TOLMIR_BINARY) + " " + args;
}

// What a signal must not leave behind: the change list, a .NEW file, the journal.
std::string leftovers(const TempDir& dir) {
    std::string found;
    for (const std::string& name : dir.names())
        if (name == "CHANGES.LST" || name == "TOLMIR.JNL" || name.ends_with(".NEW"))
            found += name + " ";
    return found;
}

std::vector<std::string> datFiles(const TempDir& dir) {
    std::vector<std::string> files;
    for (const char* name : datNames) files.push_back(dir.read(name));
    return files;
}

void expectEndedBy(TmuxPane& pane, int signal) {
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=" + std::to_string(128 + signal))) << pane.capture();
    EXPECT_NE(pane.capture().find("tolmir: ended by signal " + std::to_string(signal)),
              std::string::npos)
        << pane.capture();
    EXPECT_FALSE(pane.alternateScreen());
}

void signalProgram(TmuxPane& pane, int signal) {
    const int pid = pane.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signal), 0);
}

struct ScreenCase {
    const char* screen;
    int signal;
    // Keys that lead from the warning screen to the screen, each followed by the text
    // that shows it is there.
    std::vector<std::pair<std::string, std::string>> steps;
    bool directoryChosen;       // the closing step deletes a change list only then
    bool onCommandLine = true;  // else the program starts without a directory
};

TEST(InteractiveSignalsE2E, ASignalAtAScreenEndsThroughTheClosingStep) {
    const ScreenCase cases[] = {
        {"warning", SIGHUP, {}, false},
        {"directory prompt",
         SIGINT,
         {{"F1", "Where is NAME2.DAT located?"}, {"-l 4", "Location of NAME2.DAT:"}},
         false,
         false},
        {"rules menu", SIGTERM, {{"F1", "Rules to follow in capitalizing"}}, true},
        {"name list editor",
         SIGHUP,
         {{"F1", "Rules to follow in capitalizing"}, {"-l 0", "Delete Name"}},
         true},
        {"new name prompt of the editor",
         SIGTERM,
         {{"F1", "Rules to follow in capitalizing"},
          {"-l 0", "Delete Name"},
          {"Down Enter", "New Name:"},
          {"-l Smith", "Smith"}},
         true},
        {"error report",
         SIGINT,
         {{"F1", "Rules to follow"}, {"-l 0", "Delete Name"}, {"Escape", "Hit any key"}},
         true},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + ", signal " + std::to_string(c.signal));
        TempDir tmp;
        generate(tmp.path(), {"--names", "60", "--individuals", "200", "--marriages", "50"});
        // A change list left by an interrupted run, which the closing step removes.
        tmp.write("CHANGES.LST", std::string(40, '\x01'));
        // For the error report: the new individual file cannot be created.
        if (std::string(c.screen) == "error report") tmp.makeDirectory("INDIV2.NEW");
        const std::vector<std::string> before = datFiles(tmp);

        TmuxPane pane(c.onCommandLine ? tolmir(tmp.path())
                                      : "cd " + tmp.path() + " && " + tolmir(""));
        ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP"));
        for (const auto& [keys, shown] : c.steps) {
            pane.send(keys);
            ASSERT_TRUE(pane.waitFor(shown)) << pane.capture();
        }
        signalProgram(pane, c.signal);
        expectEndedBy(pane, c.signal);
        EXPECT_EQ(datFiles(tmp), before);
        EXPECT_FALSE(tmp.exists("NAME2.OLD"));
        EXPECT_EQ(tmp.exists("CHANGES.LST"), !c.directoryChosen);
    }
}

TEST(InteractiveSignalsE2E, ASignalDuringThePhasesLeavesOneWholeSetAndNothingElse) {
    // Large enough that the phases take a while; the signals land at spread moments.
    TempDir source;
    generate(source.path(),
             {"--seed", "3", "--names", "3000", "--individuals", "30000", "--marriages", "8000"});
    // How long the phases take here, from Esc at the rules menu to the end, to aim the
    // signals over the whole of them.
    std::chrono::steady_clock::duration phases{};
    {
        TempDir tmp;
        for (const char* name : datNames) tmp.write(name, source.read(name));
        TmuxPane pane(tolmir(tmp.path()));
        ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
        const auto began = std::chrono::steady_clock::now();
        pane.send("Escape");  // the name list editor: proceed with no changes
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
        phases = std::chrono::steady_clock::now() - began;
    }
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    const int runs = 6;
    int oldSets = 0, newSets = 0;
    for (int i = 0; i < runs; ++i) {
        const int signal = signals[i % 3];
        SCOPED_TRACE("run " + std::to_string(i) + ", signal " + std::to_string(signal));
        TempDir tmp;
        for (const char* name : datNames) tmp.write(name, source.read(name));
        const std::vector<std::string> before = datFiles(tmp);

        TmuxPane pane(tolmir(tmp.path()));
        ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
        pane.send("Escape");
        std::this_thread::sleep_for(phases * i / runs);
        const int pid = pane.programPid();
        if (pid > 0) kill(pid, signal);
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=")) << pane.capture();
        EXPECT_FALSE(pane.alternateScreen());
        EXPECT_EQ(leftovers(tmp), "");
        if (datFiles(tmp) == before) {
            ++oldSets;
            EXPECT_FALSE(tmp.exists("NAME2.OLD"));
        } else {
            ++newSets;
            EXPECT_EQ(tmp.read("NAME2.OLD"), before[0]);
            EXPECT_EQ(tmp.read("INDIV2.OLD"), before[1]);
            EXPECT_EQ(tmp.read("MARR2.OLD"), before[2]);
        }
        EXPECT_EQ(std::system((tolmir("--check " + tmp.path()) + " >/dev/null 2>&1").c_str()), 0);
    }
    std::printf("interactive signals during the phases: %d left the old set, %d the new set\n",
                oldSets, newSets);
}

// A terminal that disappears while the program waits for a key, with SIGHUP ignored as
// under nohup: the program must notice the hang-up itself and end through its clean-up,
// not spin on a terminal that will never give a key. It goes away at rest, while the
// request to enlarge the window holds the input, in the middle of an escape sequence, and
// with the button held on the scroll bar, whose release then never comes.
TEST(InteractiveSignalsE2E, ATerminalThatGoesAwayEndsTheRunEvenWithHangupsIgnored) {
    struct Moment {
        const char* name;
        std::function<void(TmuxPane&)> before;
    };
    const Moment moments[] = {
        {"at rest", [](TmuxPane&) {}},
        {"window too small",
         [](TmuxPane& pane) {
             pane.resize(10, 5);
             ASSERT_TRUE(pane.waitFor("Please")) << pane.capture();
         }},
        {"escape sequence cut off", [](TmuxPane& pane) { pane.literal("\x1b["); }},
        {"button held on the scroll bar's track",
         [](TmuxPane& pane) { pane.literal(TmuxPane::mouseReport(0, 20, 40)); }},
        {"button held on the scroll bar's thumb",
         [](TmuxPane& pane) { pane.literal(TmuxPane::mouseReport(0, 20, 3)); }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        TempDir tmp;
        // More names than the editor shows at once, so that it has its scroll bar.
        generate(tmp.path(),
                 {"--seed", "4", "--names", "300", "--individuals", "600", "--marriages", "50"});
        const std::vector<std::string> before = datFiles(tmp);
        int pid = 0;
        {
            TmuxPane pane("sh -c \"trap '' HUP; exec " + tolmir(tmp.path()) + "\"");
            ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
            ASSERT_TRUE(tmp.exists("CHANGES.LST"));
            pid = pane.programPid();
            ASSERT_GT(pid, 0);
            ASSERT_NO_FATAL_FAILURE(moment.before(pane));
        }  // the tmux server, and with it the terminal, goes away here
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!processEnded(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(processEnded(pid));
        if (!processEnded(pid)) kill(pid, SIGKILL);
        EXPECT_EQ(leftovers(tmp), "");
        EXPECT_EQ(datFiles(tmp), before);
    }
}

}  // namespace
}  // namespace tolmir
