// SPDX-License-Identifier: GPL-3.0-or-later
// A whole `--apply --in-place`, and a `--restore` after it, with the k-th file operation
// failing, for every k and every kind of fault: afterwards, once a new start has
// recovered, the database is the set before the command or the one after it, byte for
// byte, with nothing of the command left behind, and a command that failed said what
// failed. A rename that fails after the commit point is undone: the set before, save the
// .OLD copies a run's renames replaced (a restore puts its copies back, so both its sets
// are whole), and the command says so; when every rename from then on fails, the undo
// fails too and the next start finishes the set after. From every state left, the command
// works again.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/command_line.h"
#include "testing/command_line_run.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

struct Outcome {
    int rc = 0;
    std::string err;
};

Outcome runTolmir(FileSystem& fs, const std::vector<std::string>& args) {
    CommandLineOutcome run = runCommandLineIn(fs, args);
    return {run.rc, run.said};
}

struct FaultKind {
    const char* name;
    int error;
    bool fromThenOn;
    bool shortWrite;
    bool renamesOnly;
};

void failEveryOperation(const RotatingCommand& command) {
    const RotationDatabase& db = rotationDatabase();
    FaultFileSystem fault(systemFileSystem());
    fault.skipSyncs(true);
    const std::string before = command.before, after = command.after;
    std::vector<std::string> log;
    {
        TempDir dir;
        writeFiles(dir.path(), command.start);
        fault.failAt(0);
        ASSERT_EQ(runTolmir(fault, command.argsFor(dir.path())).rc, 0);
        log = fault.operations();
        ASSERT_EQ(db.whichSet(dir.path()), after);
    }
    const FaultKind kinds[] = {
        {"EIO once", EIO, false, false, false},
        {"EIO from then on", EIO, true, false, false},
        {"ENOSPC once", ENOSPC, false, false, false},
        {"ENOSPC from then on", ENOSPC, true, false, false},
        {"short write once", ENOSPC, false, true, false},
        {"short writes from then on", ENOSPC, true, true, false},
        {"EACCES on a rename once", EACCES, false, false, true},
        {"EACCES on every rename from then on", EACCES, true, false, true},
    };
    int allCases = 0;
    for (const FaultKind& kind : kinds) {
        int cases = 0, beforeSets = 0, afterSets = 0, undoneSets = 0;
        for (long k = 1; k <= static_cast<long>(log.size()); ++k) {
            const std::string& op = log[k - 1];
            if (kind.renamesOnly && op.rfind("rename ", 0) != 0) continue;
            if (kind.shortWrite && op.rfind("writeAt ", 0) != 0 && op.rfind("append ", 0) != 0)
                continue;
            ++cases;
            SCOPED_TRACE(std::string(kind.name) + " at operation " + std::to_string(k) + ": " + op);
            TempDir dir;
            writeFiles(dir.path(), command.start);
            if (kind.shortWrite) {
                fault.shortWriteAt(k, kind.fromThenOn);
            } else {
                fault.failAt(k, kind.error, kind.fromThenOn);
                if (kind.renamesOnly) fault.failOnly({"rename"});
            }
            const Outcome run = runTolmir(fault, command.argsFor(dir.path()));
            fault.failAt(0);
            ASSERT_TRUE(run.rc == 0 || run.rc == 1) << run.err;
            if (run.rc == 0) {
                EXPECT_EQ(db.whichSet(dir.path()), after) << run.err;
            } else {
                EXPECT_NE(run.err.find(testing::systemReason(kind.error)), std::string::npos)
                    << run.err;
            }

            // The next start recovers, and the check finds one whole, sound set.
            const Outcome check = runTolmir(systemFileSystem(), {"--check", dir.path()});
            EXPECT_EQ(check.rc, 0) << run.err << "\n" << check.err;
            const std::string set = db.whichSet(dir.path());
            ASSERT_TRUE(set == before || set == after || set == command.undone)
                << set << "\n"
                << run.err << check.err;
            EXPECT_EQ(leftovers(dir.path()), "") << run.err << check.err;
            if (set == after) {
                ++afterSets;
                continue;
            }
            const bool undid =
                run.err.find("the renames already made were undone") != std::string::npos;
            if (undid) {
                // Only a failed rename after the commit point (or the sync of the .OLD
                // set moved into TOLMIR.BAK) undoes, and says so.
                ++undoneSets;
                EXPECT_EQ(run.rc, 1);
                EXPECT_EQ(set, command.undone) << run.err;
                EXPECT_TRUE(op.rfind("rename ", 0) == 0 ||
                            (op.rfind("syncDirectory ", 0) == 0 && op.size() > 11 &&
                             op.substr(op.size() - 11) == "TOLMIR.BAK/"))
                    << op << "\n"
                    << run.err;
            } else {
                EXPECT_EQ(set, before) << run.err;
                ++beforeSets;
            }
            // With every later operation failing the change list cannot go.
            if (!kind.fromThenOn || kind.renamesOnly || kind.shortWrite) {
                EXPECT_FALSE(dir.exists("CHANGES.LST")) << run.err;
            }
            const Outcome again = runTolmir(systemFileSystem(), command.argsFor(dir.path()));
            EXPECT_EQ(again.rc, 0) << again.err;
            // The failed run may have taught the dictionary a spelling already, which the
            // report of this one then does not tell as a respelling.
            EXPECT_EQ(db.whichSet(dir.path(), false), after);
        }
        std::printf(
            "fault loop (%s, %s): %d cases, %d left the set before, %d the set after, %d undid "
            "the renames made\n",
            command.name, kind.name, cases, beforeSets, afterSets, undoneSets);
        allCases += cases;
    }
    std::printf("fault loop (%s): %d cases in all over %zu operations of a clean run\n",
                command.name, allCases, log.size());
}

TEST(RotationFaults, EveryFailingOperationOfARunLeavesTheOldSetOrTheNewOne) {
    failEveryOperation(inPlaceRun());
}

TEST(RotationFaults, EveryFailingOperationOfARestoreLeavesTheRunsSetOrTheRestoredOne) {
    failEveryOperation(restoreAfterRun());
}

TEST(RotationFaults, EveryFailingOperationOfARestoreOfAGenerationLeavesOneSetOrTheOther) {
    failEveryOperation(restoreGenerationAfterTwoRuns());
}

}  // namespace
}  // namespace tolmir::testing
