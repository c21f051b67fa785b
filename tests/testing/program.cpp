// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/directory_snapshot.h"

namespace tolmir::testing {
namespace {

namespace stdfs = std::filesystem;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramResult run(const std::string& binary, const std::vector<std::string>& args, bool outToPipe,
                  bool errToPipe) {
    std::string pattern = (stdfs::temp_directory_path() / "tolmir-run-XXXXXX").string();
    ProgramResult result;
    if (!::mkdtemp(pattern.data())) return result;
    std::string outPath = pattern + "/out", errPath = pattern + "/err";

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int closedPipe[2] = {-1, -1};
    if ((outToPipe || errToPipe) && ::pipe(closedPipe) != 0) return result;
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) ::_exit(127);
        if (closedPipe[0] >= 0) ::close(closedPipe[0]);
        ::dup2(in, 0);
        ::dup2(outToPipe ? closedPipe[1] : out, 1);
        ::dup2(errToPipe ? closedPipe[1] : err, 2);
        // The test's own handling of SIGPIPE must not reach the program.
        ::signal(SIGPIPE, SIG_DFL);
        ::alarm(120);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    if (closedPipe[0] >= 0) {
        ::close(closedPipe[0]);
        ::close(closedPipe[1]);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = readWhole(outPath);
    result.err = readWhole(errPath);
    std::error_code ignored;
    stdfs::remove_all(pattern, ignored);
    return result;
}

}  // namespace

ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& args) {
    return run(binary, args, false, false);
}

ProgramResult runShell(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", script, "/bin/bash"};
    all.insert(all.end(), args.begin(), args.end());
    return run("/bin/bash", all, false, false);
}

ProgramResult runIntoClosedPipe(const std::string& binary, const std::vector<std::string>& args,
                                bool outToPipe, bool errToPipe) {
    return run(binary, args, outToPipe, errToPipe);
}

ProgramResult runTolmir(const std::vector<std::string>& args) {
    return runProgram(TOLMIR_BINARY, args);
}

void generateDatabase(const std::string& directory, const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    args.push_back(directory);
    ProgramResult r = runProgram(TOLMIR_GEN_BINARY, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

DirectorySnapshot snapshot(const std::string& directory) {
    return snapshotDirectory(directory);
}

}  // namespace tolmir::testing
