// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tolmir::testing {
namespace {

constexpr auto tmuxPatience = std::chrono::seconds(20);
constexpr auto pollStep = std::chrono::milliseconds(20);

template <typename Done>
bool patiently(Done done) {
    return waitUntil(done, tmuxPatience, pollStep);
}

}  // namespace

TermcheckPane::TermcheckPane(const std::vector<std::string>& environment,
                             const std::vector<std::string>& extraArguments)
    : server_("tolmir-term-") {
    log_ = ::testing::TempDir() + server_.socket() + ".log";
    std::remove(log_.c_str());
    // The shell around the program notes how it ended: tmux's own record of a dead pane's
    // status is not always there.
    std::string command = "env";
    for (const std::string& setting : environment) command += " " + shellQuoted(setting);
    command += " " + shellQuoted(std::string(TOLMIR_TOOLS_DIR) + "/tolmir-termcheck");
    for (const std::string& arg : extraArguments) command += " " + shellQuoted(arg);
    command += " " + shellQuoted(log_) + "; echo \"exit $?\" >>" + shellQuoted(log_);
    server_.start(80, 25, command, true);
}

TermcheckPane::~TermcheckPane() {
    std::remove(log_.c_str());
}

std::vector<std::string> TermcheckPane::logLines() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool TermcheckPane::waitForLine(const std::string& prefix, std::size_t skip) {
    return patiently([&] {
        auto lines = logLines();
        for (std::size_t i = skip; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0) return true;
        }
        return false;
    });
}

bool TermcheckPane::waitForLines(std::size_t count) {
    return patiently([&] { return logLines().size() >= count; });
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
    server_.run(arguments);
}

std::string TermcheckPane::display(const std::string& format) {
    return server_.display(format);
}

std::vector<std::string> TermcheckPane::capture(int firstRow, int lastRow, bool escapes) {
    std::istringstream in(server_.capture(firstRow, lastRow, escapes));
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
