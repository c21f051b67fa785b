// SPDX-License-Identifier: GPL-3.0-or-later
// A batch run stopped by a signal before its rotation ends through its clean-up with the
// exit status 128 + N that the README gives, the database as it was. The run is held at
// a known moment without any timing: it reads EDITS from a FIFO, and the signal is sent
// once the FIFO is open at both ends (so the run's handlers are in place), before the
// edits are written.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "generated_database.h"

namespace tolmir::testing {
namespace {

class BatchSignal : public GeneratedDatabase {};

TEST_F(BatchSignal, ARunStoppedBeforeItsRotationExitsWith128PlusTheSignal) {
    generate({"--seed", "3", "--names", "60", "--individuals", "150", "--marriages", "40"});
    // Not SIGINT: a background job of a shell without job control starts with it ignored,
    // and tolmir leaves an ignored signal ignored.
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const DirectorySnapshot was = snapshot(data);
        const std::string fifo = dir.file("edits-" + std::to_string(signal));
        const ProgramResult r = runShell(
            "mkfifo \"$3\" || exit 99\n"
            "\"$1\" --apply \"$3\" --in-place \"$2\" 2>&1 &\n"
            "pid=$!\n"
            "exec 3>\"$3\"\n"
            "kill -\"$4\" $pid\n"
            "printf 'delete\\t#1\\n' >&3\n"
            "exec 3>&-\n"
            "wait $pid\n"
            "echo \"exit $?\"\n",
            {TOLMIR_BINARY, data, fifo, std::to_string(signal)});
        EXPECT_NE(r.out.find("exit " + std::to_string(128 + signal)), std::string::npos)
            << r.out << r.err;
        EXPECT_NE(r.out.find("the database files are as they were"), std::string::npos) << r.out;
        EXPECT_TRUE(snapshot(data) == was);
    }
}

}  // namespace
}  // namespace tolmir::testing
