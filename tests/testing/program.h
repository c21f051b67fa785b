// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real built programs as a user would (standard input from /dev/null) and keeps
// their exit status and both output streams; the one way tests start tolmir and tolmir-gen.

#include <map>
#include <string>
#include <vector>

namespace tolmir::testing {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not end normally
    std::string out;
    std::string err;
};

// Runs `binary` with `args`, standard input from /dev/null. A run that hangs (a FIFO
// waited on) is ended by SIGALRM after two minutes, so that its test fails instead.
ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& args);

// Runs `script` with bash, `args` as its $1, $2, ..., for the redirections a user types:
// closed descriptors, pipes, process substitution.
ProgramResult runShell(const std::string& script, const std::vector<std::string>& args);

// Runs `binary` with standard output, standard error or both on a pipe whose reading end
// is closed before it starts: every write there fails with EPIPE (or raises SIGPIPE).
// What goes elsewhere is kept as usual.
ProgramResult runIntoClosedPipe(const std::string& binary, const std::vector<std::string>& args,
                                bool outToPipe, bool errToPipe);

// `tolmir` and `tolmir-gen` as built.
ProgramResult runTolmir(const std::vector<std::string>& args);
// Writes a database into `directory` with tolmir-gen; fails the test when it cannot.
void generateDatabase(const std::string& directory, const std::vector<std::string>& options);

// What a directory holds (snapshotDirectory), to compare it before and after a run.
using DirectorySnapshot = std::map<std::string, std::string>;
DirectorySnapshot snapshot(const std::string& directory);

}  // namespace tolmir::testing
