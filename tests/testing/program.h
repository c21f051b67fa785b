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

// Runs `binary` with `args`, standard input from /dev/null.
ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& args);

// `tolmir` and `tolmir-gen` as built.
ProgramResult runTolmir(const std::vector<std::string>& args);
// Writes a database into `directory` with tolmir-gen; fails the test when it cannot.
void generateDatabase(const std::string& directory, const std::vector<std::string>& options);

// What a directory holds (snapshotDirectory), to compare it before and after a run.
using DirectorySnapshot = std::map<std::string, std::string>;
DirectorySnapshot snapshot(const std::string& directory);

}  // namespace tolmir::testing
