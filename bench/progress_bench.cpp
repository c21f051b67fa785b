// SPDX-License-Identifier: GPL-3.0-or-later
// bench_progress_bench: the cost of progress drawing. A million progress updates (the bottom
// row rewritten per item, presented as work in progress each time) through the terminal
// backend on a pseudo-terminal, against a backend that only counts presents.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/backend.h"
#include "console/terminal/terminal_backend.h"

namespace {

constexpr int updateCount = 1'000'000;

class CountingBackend final : public tolmir::ConsoleBackend {
  public:
    long presents = 0;
    void present(const tolmir::ScreenBuffer&, bool) override { ++presents; }
    bool peekEvent(tolmir::InputEvent*, int) override { return false; }
    void popEvent() override {}
    bool hasPointer() const override { return false; }
    void bell() override {}
};

double runUpdates(tolmir::ConsoleBackend& backend) {
    tolmir::ScreenBuffer screen;
    auto start = std::chrono::steady_clock::now();
    for (int item = 0; item < updateCount; ++item) {
        char text[81];
        std::snprintf(text, sizeof text, "Counting names: %7d of %7d  %3d%%", item + 1, updateCount,
                      static_cast<int>((item + 1) * 100LL / updateCount));
        for (int column = 1; text[column - 1] != '\0'; ++column) {
            screen.at(25, column) = {static_cast<std::uint8_t>(text[column - 1]), 0x1F};
        }
        backend.present(screen, false);
    }
    backend.present(screen, true);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// In the child, on the pseudo-terminal: the terminal backend's run, its time on stdout's
// replacement (the pipe `report`).
int terminalChild(int report) {
    setenv("TERM", "xterm-256color", 1);
    tolmir::TerminalBackend backend;
    if (!backend.start()) return 1;
    double seconds = runUpdates(backend);
    backend.stop();
    std::string line = std::to_string(seconds) + "\n";
    [[maybe_unused]] ssize_t n = write(report, line.data(), line.size());
    return 0;
}

}  // namespace

int main() {
    CountingBackend counting;
    double countingSeconds = runUpdates(counting);
    std::printf("counting backend: %d updates in %.3f s (%ld presents)\n", updateCount,
                countingSeconds, counting.presents);

    int report[2];
    if (pipe(report) != 0) return 1;
    int master = -1;
    winsize size{25, 80, 0, 0};
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        close(report[0]);
        _exit(terminalChild(report[1]));
    }
    close(report[1]);
    // Read what the terminal is sent, as a terminal would, so that the child never blocks.
    long bytes = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes += n;
    }
    int status = 0;
    waitpid(child, &status, 0);
    char line[64] = {};
    ssize_t got = read(report[0], line, sizeof line - 1);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "terminal run failed\n");
        return 1;
    }
    std::printf("terminal backend on a pseudo-terminal: %d updates in %.3f s (%ld bytes sent)\n",
                updateCount, std::atof(line), bytes);
    return 0;
}
