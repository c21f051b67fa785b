// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT or SIGHUP at every file operation of an in-place run and of a
// --restore after it: outside the rotation the command ends through its clean-up (the
// database as it was, no change list or .NEW file left, without any recovery); inside it
// the signal waits until the files are replaced. Either way the exit status is 128 + the
// signal.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"
#include "testing/command_line_run.h"
#include "testing/rotation_database.h"
#include "testing/signalling_file_system.h"
#include "testing/temp_dir.h"
#include "util/stop_signals.h"

namespace tolmir::testing {
namespace {

void signalAtEveryOperation(const RotatingCommand& command) {
    const RotationDatabase& db = rotationDatabase();
    SignallingFileSystem fs(systemFileSystem());
    fs.skipSyncs(true);
    long operations = 0;
    {
        TempDir dir;
        writeFiles(dir.path(), command.start);
        fs.signalAt(0, SIGTERM);
        std::FILE* err = std::tmpfile();
        ASSERT_EQ(cli::runCommandLine(command.argsFor(dir.path()), fs, err, err), 0);
        std::fclose(err);
        operations = fs.operationCount();
    }
#if defined(_WIN32)
    // Ctrl+C and Ctrl+Break, both SIGINT there.
    const int signals[] = {SIGINT, SIGBREAK};
#else
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
#endif
    constexpr long kinds = sizeof signals / sizeof signals[0];
    int cases = 0, stopped = 0, heldOff = 0;
    for (long k = 1; k <= operations; ++k) {
        const int signal = signals[k % kinds];
#if defined(_WIN32)
        const int noted = SIGINT;
#else
        const int noted = signal;
#endif
        SCOPED_TRACE("signal " + std::to_string(signal) + " before operation " + std::to_string(k));
        ++cases;
        TempDir dir;
        writeFiles(dir.path(), command.start);
        fs.signalAt(k, signal);
        const CommandLineOutcome outcome = runCommandLineIn(fs, command.argsFor(dir.path()));
        const int rc = outcome.rc;
        const std::string& message = outcome.said;
        // Stopped or held off, the exit status tells the signal (as the system notes it).
        EXPECT_EQ(rc, 128 + noted) << message;
        if (message.find("arrived once") == std::string::npos) {
            ++stopped;
            EXPECT_EQ(db.whichSet(dir.path()), command.before) << message;
            EXPECT_EQ(readFiles(dir.path()), command.start) << message;
            EXPECT_NE(message.find("stopped by SIG"), std::string::npos) << message;
        } else {
            ++heldOff;
            EXPECT_NE(message.find(signalName(noted) + " arrived once the"), std::string::npos)
                << message;
            EXPECT_EQ(db.whichSet(dir.path()), command.after) << message;
            EXPECT_FALSE(dir.exists("CHANGES.LST"));
        }
        EXPECT_EQ(leftovers(dir.path()), "") << message;
    }
    std::printf(
        "signal loop (%s): %d cases, %d stopped cleanly, %d held off until the rotation "
        "ended\n",
        command.name, cases, stopped, heldOff);
}

TEST(StopSignals, ASignalAtAnyOperationEndsTheRunCleanlyOrWaitsForTheRotation) {
    signalAtEveryOperation(inPlaceRun());
}

TEST(StopSignals, ASignalAtAnyOperationEndsTheRestoreCleanlyOrWaitsForTheRotation) {
    signalAtEveryOperation(restoreAfterRun());
}

TEST(StopSignals, ASignalAtAnyOperationEndsARestoreOfAGenerationCleanlyOrWaitsForIt) {
    signalAtEveryOperation(restoreGenerationAfterTwoRuns());
}

}  // namespace
}  // namespace tolmir::testing
