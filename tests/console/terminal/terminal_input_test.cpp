// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and mouse reports as a terminal sends them, through a real tmux pane, to the decoded
// PC codes and pointer states that tolmir-termcheck logs.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/terminal/terminal_tmux.h"

namespace tolmir::testing {
namespace {

// One key: either tmux key names or the raw bytes a terminal sends, and the logged event.
struct Step {
    std::vector<std::string> keys;
    std::string bytes;
    std::string expected;
};

Step keys(std::vector<std::string> names, std::string expected) {
    return {std::move(names), "", std::move(expected)};
}
Step bytes(std::string raw, std::string expected) {
    return {{}, std::move(raw), std::move(expected)};
}

void runSteps(TermcheckPane& pane, const std::vector<Step>& steps) {
    ASSERT_TRUE(pane.waitForLine("ready")) << "termcheck did not start";
    std::size_t count = pane.logLines().size();
    for (const Step& step : steps) {
        if (step.keys.empty()) {
            pane.sendBytes(step.bytes);
        } else {
            pane.sendKeys(step.keys);
        }
        // Each step waits for its own line, so that a lone Esc is not read together with
        // what follows it.
        ASSERT_TRUE(pane.waitForLines(count + 1)) << "no event for " << step.expected;
        auto lines = pane.logLines();
        EXPECT_EQ(lines[count], step.expected);
        count = lines.size();
    }
    EXPECT_EQ(pane.logLines().size(), count) << "more events than keys";
}

// The keys every terminal type here sends the same way through tmux's key names.
std::vector<Step> namedKeySteps() {
    return {
        keys({"F1"}, "key 59 0 0"),          keys({"F10"}, "key 68 0 0"),
        keys({"F12"}, "key 134 0 0"),        keys({"M-F5"}, "key 108 0 8"),
        keys({"C-Left"}, "key 115 0 4"),     keys({"C-Right"}, "key 116 0 4"),
        keys({"Up"}, "key 72 0 0"),          keys({"Down"}, "key 80 0 0"),
        keys({"Left"}, "key 75 0 0"),        keys({"Right"}, "key 77 0 0"),
        keys({"Home"}, "key 71 0 0"),        keys({"End"}, "key 79 0 0"),
        keys({"PPage"}, "key 73 0 0"),       keys({"NPage"}, "key 81 0 0"),
        keys({"IC"}, "key 82 0 0"),          keys({"DC"}, "key 83 0 0"),
        keys({"Enter"}, "key 28 13 0"),      keys({"KPEnter"}, "key 28 13 0"),
        keys({"Escape"}, "key 1 27 0"),      keys({"BSpace"}, "key 14 8 0"),
        keys({"C-h"}, "key 14 8 0"),         keys({"M-1"}, "key 120 0 8"),
        keys({"M-0"}, "key 129 0 8"),        keys({"Tab"}, "key 15 9 0"),
        keys({"C-c"}, "key 70 0 4"),         keys({"a"}, "key 30 97 0"),
        keys({"Z"}, "key 44 90 2"),          bytes("\xc3\xa9", "key 86 130 0"),
        keys({"Escape", "b"}, "key 48 0 8"),  // Esc and a letter at once: Alt+B
    };
}

class NamedKeysTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NamedKeysTest, DecodeToPcCodes) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({std::string("TERM=") + GetParam()});
    auto steps = namedKeySteps();
    runSteps(pane, steps);
}

// Inside tmux these two terminal types match what tmux sends; screen-256color lacks
// Alt+F5 and the Ctrl+arrows in its description, which the backend supplies.
INSTANTIATE_TEST_SUITE_P(InsideTmux, NamedKeysTest,
                         ::testing::Values("tmux-256color", "screen-256color"));

TEST(TerminalKeysXtermTest, XtermSequencesDecodeToPcCodes) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({"TERM=xterm-256color"});
    // What xterm sends with the keypad in application mode, as curses sets it.
    runSteps(pane, {
                       bytes("\033OP", "key 59 0 0"),     bytes("\033[15~", "key 63 0 0"),
                       bytes("\033[24~", "key 134 0 0"),  bytes("\033[15;3~", "key 108 0 8"),
                       bytes("\033[1;5D", "key 115 0 4"), bytes("\033[1;5C", "key 116 0 4"),
                       bytes("\033OA", "key 72 0 0"),     bytes("\033OB", "key 80 0 0"),
                       bytes("\033OD", "key 75 0 0"),     bytes("\033OC", "key 77 0 0"),
                       bytes("\033OH", "key 71 0 0"),     bytes("\033OF", "key 79 0 0"),
                       bytes("\033[5~", "key 73 0 0"),    bytes("\033[6~", "key 81 0 0"),
                       bytes("\033[2~", "key 82 0 0"),    bytes("\033[3~", "key 83 0 0"),
                       bytes("\r", "key 28 13 0"),        bytes("\033OM", "key 28 13 0"),
                       bytes("\033", "key 1 27 0"),       bytes("\177", "key 14 8 0"),
                       bytes("\0331", "key 120 0 8"),     bytes("\0339", "key 128 0 8"),
                       bytes("\t", "key 15 9 0"),         bytes("\003", "key 70 0 4"),
                       bytes("m", "key 50 109 0"),        bytes("\xc3\x91", "key 86 165 0"),
                   });
    // A character code page 437 lacks is the unknown key, and what follows it still comes.
    pane.sendBytes("\xe2\x82\xac");
    pane.sendBytes("q");
    ASSERT_TRUE(pane.waitForLine("key 16 113 0"));
    EXPECT_EQ(pane.logLines().back(), "key 16 113 0");
}

TEST(TerminalKeysLinuxTest, ConsoleSequencesDecodeToPcCodes) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({"TERM=linux"});
    // The Linux console's own sequences; it has no Ctrl+arrows or Alt+F5 to send.
    runSteps(pane, {
                       bytes("\033[[A", "key 59 0 0"),
                       bytes("\033[[E", "key 63 0 0"),
                       bytes("\033[24~", "key 134 0 0"),
                       bytes("\033[A", "key 72 0 0"),
                       bytes("\033[B", "key 80 0 0"),
                       bytes("\033[D", "key 75 0 0"),
                       bytes("\033[C", "key 77 0 0"),
                       bytes("\033[1~", "key 71 0 0"),
                       bytes("\033[4~", "key 79 0 0"),
                       bytes("\033[5~", "key 73 0 0"),
                       bytes("\033[6~", "key 81 0 0"),
                       bytes("\033[2~", "key 82 0 0"),
                       bytes("\033[3~", "key 83 0 0"),
                       bytes("\r", "key 28 13 0"),
                       bytes("\177", "key 14 8 0"),
                       bytes("\0330", "key 129 0 8"),
                       bytes("\t", "key 15 9 0"),
                       bytes("\003", "key 70 0 4"),
                   });
}

// A left-button drag over three cells and a right click, in the encoding each terminal type
// asks for.
struct MouseCase {
    const char* term;
    std::vector<std::string> reports;
};

void PrintTo(const MouseCase& c, std::ostream* out) {
    *out << c.term;
}

std::string x10(int code, int column, int row) {
    return std::string("\033[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}

class PointerTest : public ::testing::TestWithParam<MouseCase> {};

TEST_P(PointerTest, PressDragReleaseGivePointerStates) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const MouseCase& mouse = GetParam();
    TermcheckPane pane({std::string("TERM=") + mouse.term});
    ASSERT_TRUE(pane.waitForLine("ready pointer=1"));
    // Drag reports on: tmux calls that the button-event mode.
    EXPECT_EQ(pane.display("#{mouse_button_flag}"), "1");
    const char* expected[] = {"pointer 5 10 1", "pointer 5 11 1", "pointer 6 12 1",
                              "pointer 6 12 0", "pointer 2 3 2",  "pointer 2 3 0"};
    ASSERT_EQ(mouse.reports.size(), std::size(expected));
    std::vector<Step> steps;
    for (std::size_t i = 0; i < mouse.reports.size(); ++i) {
        steps.push_back(bytes(mouse.reports[i], expected[i]));
    }
    runSteps(pane, steps);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, PointerTest,
    ::testing::Values(MouseCase{"xterm-256color",
                                {"\033[<0;10;5M", "\033[<32;11;5M", "\033[<32;12;6M",
                                 "\033[<0;12;6m", "\033[<2;3;2M", "\033[<2;3;2m"}},
                      MouseCase{"tmux-256color",
                                {x10(0, 10, 5), x10(32, 11, 5), x10(32, 12, 6), x10(3, 12, 6),
                                 x10(2, 3, 2), x10(3, 3, 2)}},
                      // The console's description names the same reports; inside tmux they arrive.
                      MouseCase{"linux",
                                {x10(0, 10, 5), x10(32, 11, 5), x10(32, 12, 6), x10(3, 12, 6),
                                 x10(2, 3, 2), x10(3, 3, 2)}}),
    [](const auto& test) {
        std::string name = test.param.term;
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace tolmir::testing
