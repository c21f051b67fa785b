#include "console/terminal/terminal_tmux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tolmir::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);
constexpr auto kStep = std::chrono::milliseconds(20);

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

template <typename Done>
bool waitUntil(Done done) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kStep);
    }
    return true;
}

}  // namespace

std::string runCommand(const std::vector<std::string>& argv, bool captureOutput) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tmux server that a command starts keeps its standard output: reading a pipe there
    // would never end, so only commands whose output is wanted get one.
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
    close(out[0]);
    if (rc == 0) waitpid(pid, nullptr, 0);
    return output;
}

bool tmuxAvailable() {
    return runCommand({"sh", "-c", "command -v tmux"}).size() > 0;
}

TermcheckPane::TermcheckPane(const std::vector<std::string>& environment,
                             const std::vector<std::string>& extraArguments) {
    static std::atomic<int> counter{0};
    std::string id = std::to_string(getpid()) + "-" + std::to_string(counter++);
    socket_ = "tolmir-term-" + id;
    log_ = ::testing::TempDir() + "termcheck-" + id + ".log";
    std::remove(log_.c_str());
    // The shell around the program notes how it ended: tmux's own record of a dead pane's
    // status is not always there.
    std::string command = "env";
    for (const std::string& setting : environment) command += " " + shellQuote(setting);
    command += " " + shellQuote(std::string(TOLMIR_TOOLS_DIR) + "/tolmir-termcheck");
    for (const std::string& arg : extraArguments) command += " " + shellQuote(arg);
    command += " " + shellQuote(log_) + "; echo \"exit $?\" >>" + shellQuote(log_);
    tmux({"new-session", "-d", "-x", "80", "-y", "25", command, ";", "set-option", "-g",
          "remain-on-exit", "on"});
    socketPath_ = display("#{socket_path}");
}

TermcheckPane::~TermcheckPane() {
    tmux({"kill-server"});
    std::remove(log_.c_str());
    if (!socketPath_.empty()) std::remove(socketPath_.c_str());
}

std::vector<std::string> TermcheckPane::logLines() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool TermcheckPane::waitForLine(const std::string& prefix, std::size_t skip) {
    return waitUntil([&] {
        auto lines = logLines();
        for (std::size_t i = skip; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0) return true;
        }
        return false;
    });
}

bool TermcheckPane::waitForLines(std::size_t count) {
    return waitUntil([&] { return logLines().size() >= count; });
}

void TermcheckPane::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"send-keys", "-t", "0"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

void TermcheckPane::sendBytes(const std::string& bytes) {
    tmux({"send-keys", "-t", "0", "-l", bytes});
}

void TermcheckPane::tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    runCommand(argv, false);
}

std::string TermcheckPane::display(const std::string& format) {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "display-message", "-p", format};
    std::string output = runCommand(argv);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

std::vector<std::string> TermcheckPane::capture(int firstRow, int lastRow, bool escapes) {
    std::vector<std::string> argv = {"tmux",
                                     "-L",
                                     socket_,
                                     "capture-pane",
                                     "-p",
                                     "-S",
                                     std::to_string(firstRow - 1),
                                     "-E",
                                     std::to_string(lastRow - 1)};
    if (escapes) argv.push_back("-e");
    std::istringstream in(runCommand(argv));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

bool TermcheckPane::waitForExit() {
    return waitForLine("exit ");
}

int TermcheckPane::exitStatus() const {
    auto lines = logLines();
    if (lines.empty() || lines.back().rfind("exit ", 0) != 0) return -1;
    return std::stoi(lines.back().substr(5));
}

std::string TermcheckPane::programPid() const {
    auto lines = logLines();
    if (lines.empty()) return {};
    auto at = lines.front().find("pid=");
    return at == std::string::npos ? std::string() : lines.front().substr(at + 4);
}

}  // namespace tolmir::testing
