// SIGTERM, SIGINT or SIGHUP at every file operation of an in-place run: outside the
// rotation the run ends through its clean-up (exit status 1, the database as it was, no
// change list or .NEW file left, without any recovery); inside it the signal waits until
// the files are replaced (exit status 128 + the signal).

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"
#include "testing/command_line_run.h"
#include "testing/rotation_database.h"
#include "testing/signalling_file_system.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

TEST(StopSignals, ASignalAtAnyOperationEndsTheRunCleanlyOrWaitsForTheRotation) {
    const RotationDatabase& db = rotationDatabase();
    SignallingFileSystem fs(systemFileSystem());
    fs.skipSyncs(true);
    long operations = 0;
    {
        TempDir dir;
        db.copyInto(dir.path());
        fs.signalAt(0, SIGTERM);
        std::FILE* err = std::tmpfile();
        ASSERT_EQ(
            cli::runCommandLine({"--apply", db.edits, "--in-place", dir.path()}, fs, err, err), 0);
        std::fclose(err);
        operations = fs.operationCount();
    }
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    int cases = 0, stopped = 0, heldOff = 0;
    for (long k = 1; k <= operations; ++k) {
        const int signal = signals[k % 3];
        SCOPED_TRACE("signal " + std::to_string(signal) + " before operation " + std::to_string(k));
        ++cases;
        TempDir dir;
        db.copyInto(dir.path());
        fs.signalAt(k, signal);
        const CommandLineOutcome outcome =
            runCommandLineIn(fs, {"--apply", db.edits, "--in-place", dir.path()});
        const int rc = outcome.rc;
        const std::string& message = outcome.said;
        if (rc == 1) {
            ++stopped;
            EXPECT_EQ(db.whichSet(dir.path()), "old") << message;
            EXPECT_EQ(readFiles(dir.path()), db.files) << message;
            EXPECT_NE(message.find("stopped by SIG"), std::string::npos) << message;
        } else {
            ++heldOff;
            EXPECT_EQ(rc, 128 + signal) << message;
            EXPECT_EQ(db.whichSet(dir.path()), "new") << message;
            EXPECT_FALSE(dir.exists("CHANGES.LST"));
        }
        EXPECT_EQ(leftovers(dir.path()), "") << message;
    }
    std::printf("signal loop: %d cases, %d stopped cleanly, %d held off until the rotation ended\n",
                cases, stopped, heldOff);
}

}  // namespace
}  // namespace tolmir::testing
