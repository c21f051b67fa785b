// SPDX-License-Identifier: GPL-3.0-or-later
// The tmux pane the end-to-end tests drive the program in.

#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::processEnded;
using testing::TempDir;
using testing::TmuxPane;

int parentOf(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos ? 0 : std::atoi(line.c_str() + close + 4);
}

template <typename Done>
bool waitUntil(Done done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A program that stays after its terminal went away, with hang-ups ignored, is not
// continued before it ends: a continue signal then, while a sanitizer build stops itself
// for its leak check, would leave it waiting for ever.
TEST(TmuxPaneE2E, AProgramThatOutlivesItsTerminalIsNotContinuedBeforeItEnds) {
    TempDir tmp;
    int pid = 0;
    int shell = 0;
    {
        TmuxPane pane("cd " + tmp.path() +
                      " && sh -c \"trap '' HUP; trap 'echo continued >> log' CONT;"
                      " echo ready > log; while [ ! -e stop ]; do sleep 0.05; done;"
                      " echo ended >> log\"");
        ASSERT_TRUE(waitUntil([&] { return tmp.exists("log"); }, 20));
        pid = pane.programPid();
        ASSERT_GT(pid, 0);
        shell = parentOf(pid);
        ASSERT_GT(shell, 0);
    }  // the server, and with it the terminal, goes away here
    // The pane's shell ends when the program does; until then a continue signal has the
    // time to come if it is sent early.
    waitUntil([&] { return processEnded(shell); }, 2);
    tmp.write("stop", "");
    const bool programEnded = waitUntil([&] { return processEnded(pid); }, 20);
    EXPECT_TRUE(programEnded);
    if (!programEnded) kill(pid, SIGKILL);
    EXPECT_EQ(tmp.read("log"), "ready\nended\n");
}

}  // namespace
}  // namespace tolmir
