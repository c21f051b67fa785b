// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "input/input_guard.h"

namespace tolmir::testing {

TmuxPane::TmuxPane(const std::string& command) : TmuxPane(command, PaneSettings{}) {}

TmuxPane::TmuxPane(const std::string& command, const PaneSettings& settings)
    : server_("tolmir-e2e-") {
    // The pane's shell, told of the hang-up when the server goes, ends only after the
    // command: its end continues the command's process group, and a continue signal
    // while a sanitizer build stops itself for the leak check at its exit cancels the
    // stop that the check waits for, so that the program would never end.
    const std::string shell = "trap 'exit 129' HUP; TERM=" + settings.term + " " +
                              settings.environment + " " + command +
                              "; echo TOLMIR-EXIT=$?; exec sleep 600";
    server_.start(settings.width, settings.height, shell);
}

void TmuxPane::resize(int width, int height) {
    server_.run({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
}

TmuxPane::~TmuxPane() = default;

void TmuxPane::send(const std::string& keys) {
    // The arguments are words apart, as a shell would split them.
    std::vector<std::string> arguments = {"send-keys"};
    std::istringstream words(keys);
    for (std::string word; words >> word;) arguments.push_back(word);
    server_.run(arguments);
}

void TmuxPane::literal(const std::string& bytes) {
    server_.run({"send-keys", "-l", bytes});
}

void TmuxPane::paste(const std::string& text) {
    server_.run({"set-buffer", "-b", "pasted", text});
    server_.run({"paste-buffer", "-p", "-d", "-b", "pasted"});
}

std::string TmuxPane::mouseReport(int button, int row, int column) {
    std::string report = "\x1b[M";
    for (int value : {button, column, row}) report += static_cast<char>(32 + value);
    return report;
}

std::string TmuxPane::capture() {
    return server_.capture();
}

bool TmuxPane::waitFor(const std::string& text, int seconds) {
    return waitUntil([&] { return capture().find(text) != std::string::npos; },
                     std::chrono::seconds(seconds), std::chrono::milliseconds(50));
}

std::string TmuxPane::display(const std::string& format) {
    return server_.display(format);
}

bool TmuxPane::alternateScreen() {
    return server_.display("#{alternate_on}") == "1";
}

int TmuxPane::programPid() {
    const int pid = std::atoi(server_.display("#{pane_pid}").c_str());
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    int child = 0;
    children >> child;
    return child;
}

void openNameListEditor(TmuxPane& pane) {
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP")) << pane.capture();
    pane.send("F1");
    ASSERT_TRUE(pane.waitFor("Rules to follow in capitalizing")) << pane.capture();
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("Delete Name")) << pane.capture();
}

bool waitForReview(TmuxPane& pane) {
    if (!pane.waitFor("Delete Change")) return false;
    // The review's time runs from before it reached the pane: twice the time after the
    // pane shows it is past it, even when the program is slow to read.
    std::this_thread::sleep_for(std::chrono::microseconds(2 * readingGuardMicros));
    return true;
}

std::string keysTo(long position) {
    std::string keys = "Home";
    for (long i = 1; i < position; ++i) keys += " Down";
    return keys;
}

bool processEnded(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && line.compare(close + 2, 1, "Z") == 0;
}

std::string paneRow(const std::string& captured, int row) {
    std::istringstream lines(captured);
    std::string line;
    for (int r = 1; r <= row && std::getline(lines, line); ++r) {
    }
    return line;
}

}  // namespace tolmir::testing
