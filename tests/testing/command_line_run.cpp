// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/command_line_run.h"

#include <cstdio>
#include <stdexcept>

#include "cli/command_line.h"

namespace tolmir::testing {

CommandLineOutcome runCommandLineIn(FileSystem& fs, const std::vector<std::string>& args) {
    // A temporary file rather than a memory stream, which not every C library has.
    std::FILE* out = std::tmpfile();
    if (!out) throw std::runtime_error("cannot make a temporary file");
    CommandLineOutcome outcome;
    outcome.rc = cli::runCommandLine(args, fs, out, out);
    std::fflush(out);
    std::rewind(out);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        outcome.said.append(buffer, n);
    std::fclose(out);
    return outcome;
}

}  // namespace tolmir::testing
