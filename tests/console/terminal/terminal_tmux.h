// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tolmir-termcheck in a real 80 x 25 tmux pane of its own tmux server (a socket name per
// pane, so that tests run in parallel), with its event log and the pane's screen and modes.

#include <string>
#include <vector>

#include "testing/tmux_server.h"

namespace tolmir::testing {

class TermcheckPane {
  public:
    // `environment` is a list of NAME=VALUE for the program (TERM, LC_ALL, ...).
    explicit TermcheckPane(const std::vector<std::string>& environment,
                           const std::vector<std::string>& extraArguments = {});
    ~TermcheckPane();
    TermcheckPane(const TermcheckPane&) = delete;
    TermcheckPane& operator=(const TermcheckPane&) = delete;

    // Waits (up to a generous limit) until the log holds a line that starts with `prefix`
    // after the first `skip` lines; false when it never comes.
    bool waitForLine(const std::string& prefix, std::size_t skip = 0);
    // Waits until the log has at least `count` lines.
    bool waitForLines(std::size_t count);
    std::vector<std::string> logLines() const;

    // tmux key names, as send-keys takes them.
    void sendKeys(const std::vector<std::string>& keys);
    // Bytes as a terminal would send them.
    void sendBytes(const std::string& bytes);
    void tmux(const std::vector<std::string>& arguments);
    std::string display(const std::string& format);
    // Screen rows (1-based, inclusive); with `escapes` the colours and attributes too.
    std::vector<std::string> capture(int firstRow, int lastRow, bool escapes = false);
    // Waits until the program has ended; false when it never does.
    bool waitForExit();
    // The program's exit status as a shell reports it (128 + N for signal N); -1 before.
    int exitStatus() const;
    // The program's process id, from its ready line.
    std::string programPid() const;

  private:
    TmuxServer server_;
    std::string log_;
};

}  // namespace tolmir::testing
