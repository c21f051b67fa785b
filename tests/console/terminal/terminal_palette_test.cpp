// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's palette on a terminal that can change its colours, and the terminal's own put
// back on the way out: the bytes, and the real session in a terminal that answers OSC 4
// queries as xterm does (a pseudo-terminal this test plays the terminal of).

#include "console/terminal/terminal_palette.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tolmir::testing {
namespace {

// An xterm-like palette as a terminal answers it, colour n as rgb:n0n0/.../...
std::string answerFor(int index, bool bell) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x", index * 16, index * 16);
    std::string colour = std::string("rgb:") + hex + "/" + hex + "/" + hex;
    return "\033]4;" + std::to_string(index) + ";" + colour + (bell ? "\a" : "\033\\");
}

TEST(TerminalPaletteTest, AnswersAreReadWhateverComesBetweenThem) {
    std::string answers = "x\033[?62;22c";
    for (int index = 15; index >= 0; --index) answers += answerFor(index, index % 2 == 0);
    auto palette = parsePaletteAnswers(answers);
    ASSERT_TRUE(palette.has_value());
    EXPECT_EQ((*palette)[0], "rgb:0000/0000/0000");
    EXPECT_EQ((*palette)[15], "rgb:f0f0/f0f0/f0f0");
    EXPECT_TRUE(paletteQueriesAnswered(answers));
    // Put back as they were told.
    EXPECT_NE(paletteRestoreBytes(*palette).find("\033]4;7;rgb:7070/7070/7070\033\\"),
              std::string::npos);

    // One missing, or a colour that is not one: not the terminal's palette.
    std::string fifteen;
    for (int index = 0; index < 15; ++index) fifteen += answerFor(index, true);
    EXPECT_FALSE(parsePaletteAnswers(fifteen).has_value());
    EXPECT_FALSE(parsePaletteAnswers(fifteen + "\033]4;15;?\a").has_value());
    EXPECT_FALSE(parsePaletteAnswers(fifteen + "\033]4;15;rgb:1/2;3\a").has_value());
    EXPECT_FALSE(paletteQueriesAnswered(fifteen + "\033[c"));
}

TEST(TerminalPaletteTest, ThePcsColoursGoWhereTheTerminalNumbersThem) {
    const std::string bytes = pcPaletteBytes();
    // PC colour 7 (grey) is terminal colour 7, PC 1 (blue) terminal 4, PC 6 (brown) 3,
    // PC 14 (yellow) terminal 11.
    EXPECT_NE(bytes.find("\033]4;7;rgb:aa/aa/aa\033\\"), std::string::npos);
    EXPECT_NE(bytes.find("\033]4;4;rgb:00/00/aa\033\\"), std::string::npos);
    EXPECT_NE(bytes.find("\033]4;3;rgb:aa/55/00\033\\"), std::string::npos);
    EXPECT_NE(bytes.find("\033]4;11;rgb:ff/ff/55\033\\"), std::string::npos);
    // The Linux console's form, through its terminal description.
    const std::string linux = pcPaletteBytesByInitc(
        "\033]P%p1%x%p2%{255}%*%{1000}%/%02x%p3%{255}%*%{1000}%/%02x%p4%{255}%*%{1000}%/%02x");
    EXPECT_NE(linux.find("\033]P7aaaaaa"), std::string::npos);
    EXPECT_NE(linux.find("\033]P3aa5500"), std::string::npos);
}

// The program in a pseudo-terminal whose other end this test plays: it answers the palette
// queries and the device attributes request as xterm does, and keeps everything written.
class AnsweringTerminal {
  public:
    AnsweringTerminal(const std::string& term, bool answersPalette)
        : answersPalette_(answersPalette) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        grantpt(master_);
        unlockpt(master_);
        const std::string slave = ptsname(master_);
        // The screen's size: a smaller one would show the request to enlarge it, which
        // drops what is typed.
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ioctl(master_, TIOCSWINSZ, &size);
        log_ = ::testing::TempDir() + "palette-" + std::to_string(getpid()) + ".log";
        std::remove(log_.c_str());
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            const int fd = open(slave.c_str(), O_RDWR);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            close(master_);
            setenv("TERM", term.c_str(), 1);
            const std::string program = std::string(TOLMIR_TOOLS_DIR) + "/tolmir-termcheck";
            execl(program.c_str(), program.c_str(), log_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~AnsweringTerminal() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        std::remove(log_.c_str());
    }

    // Reads and answers until `done` holds or about 20 s have gone. What the program wrote
    // before `done` came true (before it told the log it is ready, or before it ended) is
    // then read too: it may still wait in the pseudo-terminal.
    template <typename Done>
    bool serve(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) {
                while (readSome(0)) {
                }
                return true;
            }
            if (closed_ || !readSome(20)) {
                if (closed_) usleep(10000);
            }
        }
        return done();
    }
    // Reads what is there within `waitMs`: false when nothing was.
    bool readSome(int waitMs) {
        pollfd fd{master_, POLLIN, 0};
        if (closed_ || poll(&fd, 1, waitMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            closed_ = true;  // the program has closed its end
            return false;
        }
        const std::size_t before = written_.size();
        written_.append(buffer, static_cast<std::size_t>(n));
        answer(before);
        return true;
    }
    bool ready() {
        std::ifstream in(log_);
        std::string line;
        return std::getline(in, line) && line.rfind("ready", 0) == 0;
    }
    void type(const std::string& bytes) {
        [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
    }
    bool ended() {
        if (!ended_) ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
        return ended_;
    }
    int pid() const { return pid_; }
    const std::string& written() const { return written_; }

  private:
    void answer(std::size_t from) {
        // Queries may come split over reads: look a little before where this read began.
        const std::size_t start = from > 16 ? from - 16 : 0;
        for (std::size_t at = written_.find("\033]4;", start); at != std::string::npos;
             at = written_.find("\033]4;", at + 1)) {
            const std::size_t semi = written_.find(';', at + 4);
            if (semi == std::string::npos || written_.compare(semi, 4, ";?\033\\") != 0) continue;
            if (answeredUpTo_ > at) continue;
            answeredUpTo_ = semi + 4;
            if (answersPalette_) type(answerFor(std::atoi(written_.c_str() + at + 4), false));
        }
        for (std::size_t at = written_.find("\033[c", start); at != std::string::npos;
             at = written_.find("\033[c", at + 1)) {
            if (attributesUpTo_ > at) continue;
            attributesUpTo_ = at + 3;
            type("\033[?64;1;22c");
        }
    }

    bool answersPalette_;
    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    bool closed_ = false;
    std::string log_;
    std::string written_;
    std::size_t answeredUpTo_ = 0;
    std::size_t attributesUpTo_ = 0;
};

std::string restoreOfTheAnswers() {
    std::string answers;
    for (int index = 0; index < 16; ++index) answers += answerFor(index, false);
    return paletteRestoreBytes(*parsePaletteAnswers(answers));
}

// The palette is set once the terminal has told its own, and its own comes back last, on a
// normal end and on a termination signal.
TEST(TerminalPaletteTest, ThePcPaletteForTheRunAndTheTerminalsOwnAfterIt) {
    for (bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "q q");
        AnsweringTerminal terminal("xterm-256color", true);
        ASSERT_TRUE(terminal.serve([&] { return terminal.ready(); }));
        const std::size_t set = terminal.written().find(pcPaletteBytes());
        ASSERT_NE(set, std::string::npos);
        EXPECT_LT(terminal.written().rfind("\033[c"), set);  // after the question
        if (bySignal) {
            kill(terminal.pid(), SIGTERM);
        } else {
            terminal.type("qq");
        }
        ASSERT_TRUE(terminal.serve([&] { return terminal.ended(); }));
        const std::size_t restored = terminal.written().rfind(restoreOfTheAnswers());
        ASSERT_NE(restored, std::string::npos);
        EXPECT_GT(restored, set);
        // Nothing sets a colour after it.
        EXPECT_EQ(terminal.written().find("\033]4;", restored + restoreOfTheAnswers().size()),
                  std::string::npos);
    }
}

// A terminal that changes its colours but does not tell them: set through its description
// and reset by it at the end. Without such a reset (rxvt's description has none), or where
// the description says the colours cannot change (tmux), they are left as they are.
TEST(TerminalPaletteTest, ATerminalThatDoesNotTellItsColours) {
    struct Case {
        const char* term;
        bool changed;
    };
    for (const Case& c : {Case{"xterm-256color", true}, Case{"rxvt-unicode-256color", false},
                          Case{"tmux-256color", false}}) {
        SCOPED_TRACE(c.term);
        AnsweringTerminal terminal(c.term, false);
        ASSERT_TRUE(terminal.serve([&] { return terminal.ready(); }));
        terminal.type("qq");
        ASSERT_TRUE(terminal.serve([&] { return terminal.ended(); }));
        const std::string& written = terminal.written();
        EXPECT_EQ(written.find("rgb:AA/AA/AA") != std::string::npos, c.changed);
        if (c.changed) {
            EXPECT_GT(written.rfind("\033]104\a"), written.rfind("rgb:"));
        } else {
            EXPECT_EQ(written.find("rgb:"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tolmir::testing
