// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard output of the commands: what they wrote must have reached it, and a command
// whose output was lost fails instead of answering as if it had been read.

#include <cstdio>

#include "pipeline/run_view.h"

namespace tolmir::cli {

// The status of a command whose standard output stopped at a closed pipe (its reader, a
// `head` say, has had enough): 141, what a shell shows for any program that a closed
// pipe ends (128 + SIGPIPE), and nothing more is said.
constexpr int closedPipeStatus = 141;

// Flushes `out` and, with `close`, closes it. Answers 0 when everything written to it
// reached it, else the system's error number (EIO when it gave none).
int unwrittenOutput(std::FILE* out, bool close);

// The exit status of a command whose standard output failed with `error`: a closed pipe
// gives closedPipeStatus; any other failure is reported through `view` and gives 1.
int outputFailure(int error, RunView& view);

}  // namespace tolmir::cli
