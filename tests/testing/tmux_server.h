// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A headless tmux server of one test's own, for driving a program in a real terminal:
// each server has its own socket name, so that tests run at the same time, and it is
// killed when the instance ends. The panes of the e2e tests and of the terminal checks
// are built on it.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tolmir::testing {

// Runs a program and returns what it wrote to standard output (nothing unless asked for).
std::string runCommand(const std::vector<std::string>& argv, bool captureOutput = true);

bool tmuxAvailable();

// Polls `done` every `step` until it holds; false when `patience` ran out first.
template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds patience, std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

// Single quotes for a shell, around any text.
std::string shellQuoted(const std::string& text);

class TmuxServer {
  public:
    // The socket name is `prefix` with the process id and a count.
    explicit TmuxServer(const std::string& prefix);
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // Starts the server with its one session, `width` x `height`, running the shell
    // command `command`; with `remainOnExit` the pane stays when the command has ended.
    void start(int width, int height, const std::string& command, bool remainOnExit = false);
    // A tmux command; its output when `captureOutput`.
    std::string run(const std::vector<std::string>& arguments, bool captureOutput = false);
    // display-message -p `format`, without the line end.
    std::string display(const std::string& format);
    // The pane's screen, rows 1-based and inclusive (0 for the pane's own first or last);
    // with `escapes` the colours and attributes too.
    std::string capture(int firstRow = 0, int lastRow = 0, bool escapes = false);
    const std::string& socket() const { return socket_; }

  private:
    std::string socket_;
    std::string socketPath_;
};

}  // namespace tolmir::testing
