// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive run with the k-th file operation failing (EIO, once or from then on),
// for every k of a run that proceeds through every phase: once the next start has
// recovered, the database is the old set or the new one (or the old one after an undone
// rename, its replaced .OLD copies gone), nothing of the run is left, and a run that
// ended on an error left its report among the lines printed at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "input/start_input.h"
#include "interactive/interactive_run.h"
#include "rotation/rotation_recovery.h"
#include "screens/kept_lines.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

// NAME2, INDIV2 and MARR2 .DAT and .OLD of a directory.
FileMap setIn(const std::string& dir) {
    FileMap set;
    for (const auto& [name, bytes] : readFiles(dir))
        if (name.ends_with(".DAT") || name.ends_with(".OLD")) set[name] = bytes;
    return set;
}

// Past the warning, "0" proceeds from the rules menu; then keys enough for any report or
// refused directory on the way, and "0" or Esc to leave a menu the failure leads back to.
int runInteractiveOn(FileSystem& fs, const std::string& directory) {
    ScriptedConsole console;
    ControlBlock cb;
    forgetKeptLines();
    startInput(cb);
    console.backend.add({key(scan::f1), text("0"), text("x"), text("x"), text("0"), text("x"),
                         text("0"), key(scan::esc, 27), key(scan::esc, 27)});
    InteractiveSettings settings;
    settings.fs = &fs;
    settings.commandLineDirectory = directory;
    return runInteractive(settings, cb);
}

TEST(InteractiveFaults, EveryFailingOperationLeavesTheOldSetOrTheNewOne) {
    const RotationDatabase& db = rotationDatabase();
    FaultFileSystem fs(systemFileSystem());
    fs.skipSyncs(true);
    long operations = 0;
    FileMap newSet;  // with no editor the run applies no change, but writes and rotates
    {
        TempDir dir;
        db.copyInto(dir.path());
        fs.failAt(0);
        ASSERT_EQ(runInteractiveOn(fs, dir.path()), 0);
        operations = fs.operationCount();
        newSet = setIn(dir.path());
        ASSERT_NE(newSet, db.oldSet);
    }
    for (const bool fromThenOn : {false, true}) {
        int cases = 0, failed = 0, oldSets = 0, newSets = 0;
        for (long k = 1; k <= operations; ++k, ++cases) {
            SCOPED_TRACE(std::string(fromThenOn ? "from then on" : "once") + ", operation " +
                         std::to_string(k));
            TempDir dir;
            db.copyInto(dir.path());
            fs.failAt(k, EIO, fromThenOn);
            int status = -1;
            try {
                status = runInteractiveOn(fs, dir.path());
            } catch (const ScriptExhausted&) {
                ADD_FAILURE() << "the run waited for more keys than a user would need";
            }
            fs.failAt(0);
            std::string kept;
            for (const std::string& line : keptLines()) kept += line + "\n";
            ASSERT_TRUE(status == 0 || status == 1) << status << "\n" << kept;
            if (status == 1) {
                ++failed;
                // The screen may break the reason across two lines.
                std::string flat = kept;
                std::replace(flat.begin(), flat.end(), '\n', ' ');
                EXPECT_NE(flat.find(std::strerror(EIO)), std::string::npos) << kept;
            }
            // The next start.
            std::vector<std::string> done;
            ASSERT_TRUE(
                recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
            const FileMap set = setIn(dir.path());
            const bool undone = db.whichSet(dir.path()) == "undone";
            ASSERT_TRUE(set == db.oldSet || set == newSet || undone) << kept;
            if (undone) {
                EXPECT_NE(kept.find("were undone"), std::string::npos) << kept;
            }
            EXPECT_EQ(leftovers(dir.path()), "") << kept;
            (set == newSet ? newSets : oldSets)++;
        }
        std::printf(
            "interactive fault loop (EIO %s): %d cases, %d ended on an error, %d left the old "
            "set, %d the new set\n",
            fromThenOn ? "from then on" : "once", cases, failed, oldSets, newSets);
    }
}

}  // namespace
}  // namespace tolmir::testing
