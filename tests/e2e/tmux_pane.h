// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One headless tmux server with one 80 x 25 pane running a command, for driving the real
// program in a real terminal. Each instance has its own socket name, so tests can run at
// the same time; the server is killed when the instance ends.

#include <string>

#include "testing/tmux_server.h"

namespace tolmir::testing {

// The pane's terminal: its type, its size, and settings for the command's environment
// ("LC_ALL=C.UTF-8 ...", put before the command).
struct PaneSettings {
    std::string term = "tmux-256color";
    int width = 80;
    int height = 25;
    std::string environment;
};

class TmuxPane {
  public:
    // Runs `command` under TERM=tmux-256color; when it ends the pane prints
    // "TOLMIR-EXIT=<status>" and stays open. When the server goes while the command runs,
    // the pane's shell waits for the command to end before it ends itself.
    explicit TmuxPane(const std::string& command);
    TmuxPane(const std::string& command, const PaneSettings& settings);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // tmux send-keys arguments, such as "F1" or "-l 0".
    void send(const std::string& keys);
    // Bytes typed as they are (send-keys -l): a name, or a mouse report.
    void literal(const std::string& bytes);
    // The report an xterm-style terminal sends for the mouse in X10 encoding, the one that
    // ncurses asks for under TERM=tmux-256color: button 0 pressed, 32 moved with the button
    // held, 3 released, at a 1-based row and column.
    static std::string mouseReport(int button, int row, int column);
    // `text` pasted as tmux pastes a buffer: bracketed when the program asked for it.
    void paste(const std::string& text);
    std::string capture();
    // Makes the window `width` x `height`.
    void resize(int width, int height);
    // Polls the pane until it shows `text`; false after about `seconds`.
    bool waitFor(const std::string& text, int seconds = 20);
    // display-message -p `format` about the pane (#{window_bell_flag} and the like).
    std::string display(const std::string& format);
    // Whether the pane shows the alternate screen.
    bool alternateScreen();
    // The process id of the program the pane's shell started; 0 if none.
    int programPid();

  private:
    TmuxServer server_;
};

// From the warning screen of a run whose directory was given on the command line into the
// name list editor: F1, then Esc at the rules menu. A screen that does not come is a fatal
// test failure (call it under ASSERT_NO_FATAL_FAILURE).
void openNameListEditor(TmuxPane& pane);

// Waits until the change review shows, then for longer than the review ignores its input
// once drawn (input/input_guard.h): keys sent next are taken. False when it never shows.
bool waitForReview(TmuxPane& pane);

// "Home" and then Down until `position`: the highlight on that item of a list screen.
std::string keysTo(long position);

// Whether the process `pid` is gone or a zombie (a program the pane started, after the
// pane's shell ended).
bool processEnded(int pid);

// Row `row` (1-based) of a captured pane.
std::string paneRow(const std::string& captured, int row);

}  // namespace tolmir::testing
