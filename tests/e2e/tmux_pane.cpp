#include "tmux_pane.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tolmir::testing {
namespace {

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'') {
            out += "'\\''";
        } else {
            out += ch;
        }
    }
    return out + "'";
}

std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

}  // namespace

TmuxPane::TmuxPane(const std::string& command) : TmuxPane(command, PaneSettings{}) {}

TmuxPane::TmuxPane(const std::string& command, const PaneSettings& settings) {
    static int counter = 0;
    socket_ = "tolmir-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // The pane's shell, told of the hang-up when the server goes, ends only after the
    // command: its end continues the command's process group, and a continue signal
    // while a sanitizer build stops itself for the leak check at its exit cancels the
    // stop that the check waits for, so that the program would never end.
    const std::string shell = "trap 'exit 129' HUP; TERM=" + settings.term + " " +
                              settings.environment + " " + command +
                              "; echo TOLMIR-EXIT=$?; exec sleep 600";
    tmux("-f /dev/null new-session -d -x " + std::to_string(settings.width) + " -y " +
         std::to_string(settings.height) + " " + shellQuoted(shell));
}

void TmuxPane::resize(int width, int height) {
    tmux("resize-window -x " + std::to_string(width) + " -y " + std::to_string(height));
}

TmuxPane::~TmuxPane() {
    tmux("kill-server");
}

std::string TmuxPane::tmux(const std::string& args) {
    return output("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void TmuxPane::send(const std::string& keys) {
    tmux("send-keys " + keys);
}

void TmuxPane::literal(const std::string& bytes) {
    tmux("send-keys -l " + shellQuoted(bytes));
}

std::string TmuxPane::mouseReport(int button, int row, int column) {
    std::string report = "\x1b[M";
    for (int value : {button, column, row}) report += static_cast<char>(32 + value);
    return report;
}

std::string TmuxPane::capture() {
    return tmux("capture-pane -p");
}

bool TmuxPane::waitFor(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (capture().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool TmuxPane::alternateScreen() {
    return tmux("display -p '#{alternate_on}'") == "1\n";
}

int TmuxPane::programPid() {
    const std::string shell = tmux("display -p '#{pane_pid}'");
    const int pid = std::atoi(shell.c_str());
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
