// SPDX-License-Identifier: GPL-3.0-or-later
// The palette in a real xterm (under Xvfb): the colours xterm tells before a run and after
// one that a termination signal ended are the same. Skipped where xterm,
// Xvfb or python3 (which asks xterm for its colours from outside the program) are missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/tmux_server.h"

namespace tolmir::testing {
namespace {

bool installed(const char* program) {
    return runCommand(
               {"sh", "-c", std::string("command -v ") + program + " >/dev/null && echo yes"})
               .find("yes") != std::string::npos;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Asks the terminal on its standard input and output for colours 0-15 and writes what it
// answered (up to its answer to the device attributes request) into the file argv[1].
constexpr const char* askScript = R"(import os, sys, termios, tty, select, time
fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(1, b"".join(b"\033]4;%d;?\033\\" % i for i in range(16)) + b"\033[c")
    data = b""
    end = time.time() + 10
    while time.time() < end and not data.endswith(b"c"):
        if select.select([fd], [], [], 0.1)[0]:
            data += os.read(fd, 4096)
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
open(sys.argv[1], "w").write(data.decode("latin-1"))
)";

TEST(TerminalXtermTest, XtermsColoursAreTheSameBeforeAndAfterARun) {
    for (const char* program : {"xterm", "Xvfb", "python3"}) {
        if (!installed(program)) GTEST_SKIP() << program << " is not installed";
    }
    const std::string dir = ::testing::TempDir() + "xterm-" + std::to_string(getpid()) + "/";
    runCommand({"mkdir", "-p", dir});
    std::ofstream(dir + "ask.py") << askScript;
    const std::string termcheck = std::string(TOLMIR_TOOLS_DIR) + "/tolmir-termcheck";
    // Inside xterm: ask, run the program until a termination signal ends it once it is
    // ready (its normal end is the pseudo-terminal test's), ask again.
    std::ofstream(dir + "inner.sh")
        << "python3 " << dir << "ask.py " << dir << "before\n"
        << "(while ! grep -q ready " << dir << "log 2>/dev/null; do sleep 0.05; done\n"
        << " kill -TERM $(sed -n 's/.*pid=\\([0-9]*\\).*/\\1/p' " << dir << "log)) &\n"
        << "TERM=xterm-256color " << termcheck << " " << dir << "log\n"
        << "python3 " << dir << "ask.py " << dir << "after\n";
    const std::string outer = "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>" + dir +
                              "display 2>/dev/null & x=$!; while [ ! -s " + dir +
                              "display ]; do sleep 0.05; done; timeout 60 xterm -display :$(cat " +
                              dir + "display) -geometry 80x25 -e sh " + dir +
                              "inner.sh; kill $x; wait $x";
    runCommand({"sh", "-c", outer});
    const std::string before = readFile(dir + "before");
    const std::string after = readFile(dir + "after");
    EXPECT_NE(before.find("\033]4;15;rgb:"), std::string::npos) << before;
    EXPECT_NE(readFile(dir + "log").find("signal 15"), std::string::npos) << readFile(dir + "log");
    EXPECT_EQ(after, before);
    runCommand({"rm", "-rf", dir});
}

}  // namespace
}  // namespace tolmir::testing
