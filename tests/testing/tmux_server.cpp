// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/tmux_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

extern char** environ;

namespace tolmir::testing {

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

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

TmuxServer::TmuxServer(const std::string& prefix) {
    static std::atomic<int> counter{0};
    socket_ = prefix + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

TmuxServer::~TmuxServer() {
    run({"kill-server"});
    if (!socketPath_.empty()) std::remove(socketPath_.c_str());
}

void TmuxServer::start(int width, int height, const std::string& command, bool remainOnExit) {
    std::vector<std::string> arguments = {
        "-f",   "/dev/null",           "new-session", "-d",
        "-x",   std::to_string(width), "-y",          std::to_string(height),
        command};
    if (remainOnExit)
        arguments.insert(arguments.end(), {";", "set-option", "-g", "remain-on-exit", "on"});
    run(arguments);
    socketPath_ = display("#{socket_path}");
}

std::string TmuxServer::run(const std::vector<std::string>& arguments, bool captureOutput) {
    std::vector<std::string> argv = {"tmux", "-L", socket_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv, captureOutput);
}

std::string TmuxServer::display(const std::string& format) {
    std::string output = run({"display-message", "-p", format}, true);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

std::string TmuxServer::capture(int firstRow, int lastRow, bool escapes) {
    std::vector<std::string> arguments = {"capture-pane", "-p"};
    if (firstRow > 0) arguments.insert(arguments.end(), {"-S", std::to_string(firstRow - 1)});
    if (lastRow > 0) arguments.insert(arguments.end(), {"-E", std::to_string(lastRow - 1)});
    if (escapes) arguments.push_back("-e");
    return run(arguments, true);
}

}  // namespace tolmir::testing
