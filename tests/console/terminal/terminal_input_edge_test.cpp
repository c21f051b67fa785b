// SPDX-License-Identifier: GPL-3.0-or-later
// Input a real terminal sends that means nothing or that curses cannot read alone: mouse
// reports beyond the 80 x 25 screen of a larger window, and characters the locale or code
// page 437 lacks. Nothing of it acts, and nothing after it is lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/terminal_tmux.h"

namespace tolmir::testing {
namespace {

std::string sgr(int button, int row, int column, bool release = false) {
    return "\033[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (release ? "m" : "M");
}

// The log lines after `before` up to the sentinel key z.
std::vector<std::string> eventsUntilZ(TermcheckPane& pane, std::size_t before) {
    EXPECT_TRUE(pane.waitForLine("key 44 122 0", before));
    std::vector<std::string> events;
    const auto lines = pane.logLines();
    for (std::size_t i = before; i < lines.size() && lines[i] != "key 44 122 0"; ++i) {
        events.push_back(lines[i]);
    }
    return events;
}

TEST(TerminalInputEdgeTest, MouseReportsBeyondTheScreenMeanNothing) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({"TERM=xterm-256color"});
    ASSERT_TRUE(pane.waitForLine("ready pointer=1"));
    pane.tmux({"resize-window", "-x", "100", "-y", "30"});
    // A key after the resize: once it is logged, the program has seen the new size.
    std::size_t before = pane.logLines().size();
    pane.sendBytes("z");
    ASSERT_TRUE(eventsUntilZ(pane, before).empty());

    // One report a read, as a hand makes them: the events each one gives.
    auto events = [&](const std::string& report) {
        const std::size_t start = pane.logLines().size();
        pane.sendBytes(report + "z");
        return eventsUntilZ(pane, start);
    };
    using Lines = std::vector<std::string>;
    for (const std::string& report : {sgr(0, 27, 5), sgr(0, 27, 5, true), sgr(0, 25, 90),
                                      sgr(0, 25, 90, true), sgr(2, 30, 100), sgr(2, 30, 100, true),
                                      // pressed below the screen, dragged onto it, released there
                                      sgr(0, 26, 5), sgr(32, 25, 5), sgr(0, 25, 5, true)}) {
        EXPECT_EQ(events(report), Lines{}) << report.substr(1);
    }
    // Pressed on the screen, dragged off it, released off it.
    EXPECT_EQ(events(sgr(0, 5, 10)), Lines{"pointer 5 10 1"});
    EXPECT_EQ(events(sgr(32, 28, 10)), Lines{});
    EXPECT_EQ(events(sgr(32, 6, 95)), Lines{});
    EXPECT_EQ(events(sgr(0, 29, 12, true)), Lines{"pointer 5 10 0"});
}

TEST(TerminalInputEdgeTest, CharactersWithoutACodeAreTheUnknownKeyAndLoseNothing) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
        TermcheckPane pane({"TERM=tmux-256color", locale});
        ASSERT_TRUE(pane.waitForLine("ready"));
        const std::size_t before = pane.logLines().size();
        // a, o with double acute, euro sign, u with diaeresis, b: pasted at once.
        pane.sendBytes(
            "a\xc5\x91\xe2\x82\xac\xc3\xbc"
            "bz");
        const std::vector<std::string> expected =
            std::string(locale) == "LC_ALL=C"
                // Every byte beyond ASCII is one unknown key: the locale cannot read it.
                ? std::vector<std::string>{"key 30 97 0", "key 255 0 0", "key 255 0 0",
                                           "key 255 0 0", "key 255 0 0", "key 255 0 0",
                                           "key 255 0 0", "key 255 0 0", "key 48 98 0"}
                : std::vector<std::string>{"key 30 97 0", "key 255 0 0", "key 255 0 0",
                                           "key 86 129 0", "key 48 98 0"};
        EXPECT_EQ(eventsUntilZ(pane, before), expected) << locale;
    }
}

}  // namespace
}  // namespace tolmir::testing
