// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT or SIGHUP just before every file operation of an interactive run that
// proceeds through every phase: the run ends through the closing step with the signal's
// exit status, leaving the old set (or, when the signal came during the rotation and was
// held off until its end, the new set), and never a change list or a .NEW file.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/start_input.h"
#include "interactive/interactive_run.h"
#include "screens/kept_lines.h"
#include "testing/rotation_database.h"
#include "testing/scripted_console.h"
#include "testing/signalling_file_system.h"
#include "testing/temp_dir.h"
#include "util/stop_signals.h"

namespace tolmir::testing {
namespace {

// Past the warning, then "0" proceeds from the rules menu; nothing else is needed. With
// `leave`, Esc at the warning instead.
int runInteractiveOn(FileSystem& fs, const std::string& directory, bool leave = false) {
    ScriptedConsole console;
    ControlBlock cb;
    forgetKeptLines();
    startInput(cb);
    if (leave)
        console.backend.add({key(scan::esc, 27)});
    else
        console.backend.add({key(scan::f1), text("0")});
    InteractiveSettings settings;
    settings.fs = &fs;
    settings.commandLineDirectory = directory;
    return runInteractive(settings, cb);
}

TEST(InteractiveSignals, ASignalAtAnyOperationEndsThroughTheClosingStep) {
    const RotationDatabase& db = rotationDatabase();
    // The handlers the terminal session would install: they only note the signal.
    StopSignals noting;
    SignallingFileSystem fs(systemFileSystem());
    fs.skipSyncs(true);
    long operations = 0, beforeTheDialogue = 0;
    FileMap newSet;
    {
        // What the start does with the directory before the warning: recovery.
        TempDir dir;
        db.copyInto(dir.path());
        fs.signalAt(0, SIGTERM);
        ASSERT_EQ(runInteractiveOn(fs, dir.path(), true), 0);
        beforeTheDialogue = fs.operationCount();
    }
    {
        TempDir dir;
        db.copyInto(dir.path());
        fs.signalAt(0, SIGTERM);
        ASSERT_EQ(runInteractiveOn(fs, dir.path()), 0);
        operations = fs.operationCount();
        newSet = readFiles(dir.path());
    }
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    int stopped = 0, heldOff = 0;
    for (long k = 1; k <= operations; ++k) {
        const int signal = signals[k % 3];
        SCOPED_TRACE("signal " + std::to_string(signal) + " before operation " + std::to_string(k));
        TempDir dir;
        db.copyInto(dir.path());
        // A change list that an interrupted run left: the closing step removes it.
        dir.write("CHANGES.LST", std::string(12, '\x02'));
        fs.signalAt(k, signal);
        forgetStopSignal();
        const int status = runInteractiveOn(fs, dir.path());
        EXPECT_EQ(status, 128 + signal);
        FileMap files = readFiles(dir.path());
        EXPECT_EQ(leftovers(dir.path()), "");
        // Before the dialogue no directory has been chosen, so the closing step leaves
        // the directory alone.
        EXPECT_EQ(dir.exists("CHANGES.LST"), k <= beforeTheDialogue);
        files.erase("CHANGES.LST");
        if (files == newSet) {
            ++heldOff;
        } else {
            ++stopped;
            FileMap original = db.files;
            EXPECT_EQ(files, original) << db.whichSet(dir.path());
        }
    }
    forgetStopSignal();
    std::printf(
        "interactive signal loop: %ld operations, %d stopped with the old set, %d held off "
        "until the rotation ended\n",
        operations, stopped, heldOff);
    EXPECT_GT(stopped, 0);
    EXPECT_GT(heldOff, 0);
}

}  // namespace
}  // namespace tolmir::testing
