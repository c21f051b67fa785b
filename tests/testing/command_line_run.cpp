// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/command_line_run.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <process.h>
#endif

#include "cli/command_line.h"

namespace tolmir::testing {

namespace {

#if defined(_WIN32)
// The Windows C library's tmpfile takes its names from one sequence that every process
// starts alike, so that test programs run side by side take each other's names and fail:
// a name of this process's own instead, removed once closed.
struct TemporaryFile {
    TemporaryFile() {
        static std::atomic<unsigned long> next{0};
        const char* folder = std::getenv("TEMP");
        if (folder == nullptr) folder = std::getenv("TMP");
        path = std::string(folder ? folder : ".") + "\\tolmir-test-" + std::to_string(_getpid()) +
               "-" + std::to_string(next++) + ".tmp";
        file = std::fopen(path.c_str(), "w+b");
    }
    ~TemporaryFile() {
        if (file) std::fclose(file);
        std::remove(path.c_str());
    }
    std::string path;
    std::FILE* file = nullptr;
};
#else
struct TemporaryFile {
    ~TemporaryFile() {
        if (file) std::fclose(file);
    }
    std::FILE* file = std::tmpfile();
};
#endif

}  // namespace

CommandLineOutcome runCommandLineIn(FileSystem& fs, const std::vector<std::string>& args) {
    // A temporary file rather than a memory stream, which not every C library has.
    TemporaryFile temporary;
    std::FILE* out = temporary.file;
    if (!out) throw std::runtime_error("cannot make a temporary file");
    CommandLineOutcome outcome;
    outcome.rc = cli::runCommandLine(args, fs, out, out);
    std::fflush(out);
    std::rewind(out);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        outcome.said.append(buffer, n);
    return outcome;
}

}  // namespace tolmir::testing
