// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal is given back on every way out of a run: the normal screen, no mouse
// reports, the program's final text on the normal screen.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <ostream>
#include <string>

#include "console/terminal/terminal_tmux.h"

namespace tolmir::testing {
namespace {

// Alternate screen, any mouse mode.
constexpr const char* modesFormat = "#{alternate_on} #{mouse_any_flag}";

struct WayOut {
    const char* name;
    int signal;  // 0: the quit keys
    int status;
};

void PrintTo(const WayOut& c, std::ostream* out) {
    *out << c.name;
}

class TerminalRestoreTest : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalRestoreTest, TerminalIsGivenBack) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const WayOut& way = GetParam();
    TermcheckPane pane({"TERM=tmux-256color"});
    ASSERT_TRUE(pane.waitForLine("ready"));
    EXPECT_EQ(pane.display(modesFormat), "1 1");
    if (way.signal == 0) {
        pane.sendKeys({"q", "q"});
    } else {
        runCommand({"kill", "-" + std::to_string(way.signal), pane.programPid()});
        ASSERT_TRUE(pane.waitForLine("signal " + std::to_string(way.signal)));
    }
    ASSERT_TRUE(pane.waitForExit());
    EXPECT_EQ(pane.exitStatus(), way.status);
    EXPECT_EQ(pane.display(modesFormat), "0 0");
    auto lines = pane.logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "end");
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalRestoreTest,
                         ::testing::Values(WayOut{"quit_keys", 0, 0},
                                           WayOut{"sigterm", SIGTERM, 128 + SIGTERM},
                                           WayOut{"sighup", SIGHUP, 128 + SIGHUP},
                                           WayOut{"sigint", SIGINT, 128 + SIGINT}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TerminalSessionTest, UncaughtExceptionStillRestoresTheTerminal) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({"TERM=tmux-256color"}, {"--crash-key"});
    ASSERT_TRUE(pane.waitForLine("ready"));
    pane.sendKeys({"x"});
    ASSERT_TRUE(pane.waitForExit());
    EXPECT_EQ(pane.exitStatus(), 128 + SIGABRT);
    EXPECT_EQ(pane.display(modesFormat), "0 0");
    // The exception's message reaches the normal screen.
    bool found = false;
    for (const std::string& row : pane.capture(1, 25)) {
        found = found || row.find("crash key") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

TEST(TerminalSessionTest, CtrlZSuspendsAndFgBringsScreenAndDragReportsBack) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    // A shell with job control, so that the stop is not discarded as it is for a process
    // without one.
    std::string log = ::testing::TempDir() + "termcheck-suspend-" + std::to_string(getpid());
    TermcheckPane pane({"TERM=tmux-256color", "PS1=$ "});
    ASSERT_TRUE(pane.waitForLine("ready"));
    pane.sendKeys({"q", "q"});
    ASSERT_TRUE(pane.waitForExit());
    pane.tmux({"respawn-pane", "-k", "-t", "0", "env PS1='$ ' bash --norc --noprofile -i"});
    pane.sendBytes("TERM=tmux-256color " + std::string(TOLMIR_TOOLS_DIR) + "/tolmir-termcheck " +
                   log + "\r");
    auto waitModes = [&](const std::string& want) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (pane.display(modesFormat) == want) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitModes("1 1"));
    pane.sendKeys({"C-z"});
    EXPECT_TRUE(waitModes("0 0"));
    pane.sendBytes("fg\r");
    EXPECT_TRUE(waitModes("1 1"));
    EXPECT_EQ(pane.display("#{mouse_button_flag}"), "1");
    // The screen is drawn again and keys still arrive.
    pane.sendKeys({"F1", "q", "q"});
    EXPECT_TRUE(waitModes("0 0"));
    std::remove(log.c_str());
}

// Bracketed paste is on while the program runs and off whenever the shell has the terminal:
// after a stop (Ctrl+Z) and after the end. The shell's own paste mode is off, so that a
// paste into `cat -v` there shows the markers exactly when the program left the mode on.
TEST(TerminalSessionTest, BracketedPasteIsOffWhileSuspendedAndAfterTheEnd) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    std::string log = ::testing::TempDir() + "termcheck-paste-" + std::to_string(getpid());
    TermcheckPane pane({"TERM=tmux-256color", "PS1=$ "});
    ASSERT_TRUE(pane.waitForLine("ready"));
    pane.sendKeys({"q", "q"});
    ASSERT_TRUE(pane.waitForExit());
    pane.tmux({"respawn-pane", "-k", "-t", "0", "env PS1='$ ' bash --norc --noprofile -i"});
    pane.sendBytes("bind 'set enable-bracketed-paste off'\r");
    auto paste = [&](const std::string& text) {
        pane.tmux({"set-buffer", "-b", "pasted", text});
        pane.tmux({"paste-buffer", "-p", "-d", "-b", "pasted"});
    };
    auto shown = [&](const std::string& text) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            for (const std::string& row : pane.capture(1, 25)) {
                if (row.find(text) != std::string::npos) return true;
            }
        }
        return false;
    };
    // What the shell's `cat -v` shows of a paste: the text alone, no markers.
    auto expectPlainPaste = [&](const std::string& text) {
        pane.sendBytes("cat -v\r");
        paste(text + "\r");
        EXPECT_TRUE(shown(text));
        pane.sendBytes("\x04");
        ASSERT_TRUE(shown("$ "));
        for (const std::string& row : pane.capture(1, 25)) {
            EXPECT_EQ(row.find("[200~"), std::string::npos) << row;
        }
        pane.tmux({"clear-history"});
        pane.sendBytes("clear\r");
    };
    pane.sendBytes("TERM=tmux-256color " + std::string(TOLMIR_TOOLS_DIR) + "/tolmir-termcheck " +
                   log + "\r");
    auto waitModes = [&](const std::string& want) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (pane.display(modesFormat) == want) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitModes("1 1"));
    const auto logged = [&](const std::string& line) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            std::ifstream in(log);
            for (std::string l; std::getline(in, l);) {
                if (l == line) return true;
            }
            pane.display("");
        }
        return false;
    };
    // The line termcheck logs for a paste: the characters' codes.
    auto pasteLine = [](const std::string& text) {
        std::string line = "paste";
        for (unsigned char ch : text) line += " " + std::to_string(ch);
        return line;
    };
    paste("ab");
    EXPECT_TRUE(logged(pasteLine("ab")));
    for (const char* turn : {"first", "second"}) {
        SCOPED_TRACE(turn);
        pane.sendKeys({"C-z"});
        ASSERT_TRUE(waitModes("0 0"));
        ASSERT_NO_FATAL_FAILURE(expectPlainPaste(std::string("cd") + turn));
        pane.sendBytes("fg\r");
        ASSERT_TRUE(waitModes("1 1"));
        paste(turn);
        EXPECT_TRUE(logged(pasteLine(turn)));
    }
    pane.sendKeys({"q", "q"});
    ASSERT_TRUE(waitModes("0 0"));
    ASSERT_NO_FATAL_FAILURE(expectPlainPaste("gh"));
    std::remove(log.c_str());
}

TEST(TerminalSessionTest, RefusesWithoutATerminal) {
    std::string command = std::string(TOLMIR_TOOLS_DIR) + "/tolmir-termcheck " +
                          ::testing::TempDir() + "termcheck-notty.log </dev/null 2>&1";
    std::string output = runCommand({"sh", "-c", command + "; echo status=$?"});
    EXPECT_NE(output.find("must be a terminal"), std::string::npos) << output;
    EXPECT_NE(output.find("status=1"), std::string::npos) << output;
}

}  // namespace
}  // namespace tolmir::testing
