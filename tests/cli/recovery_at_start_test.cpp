// SPDX-License-Identifier: GPL-3.0-or-later
// Every start of the command line finishes a rotation that an earlier run committed and
// did not finish, before it does anything else: even a run refused for another reason
// leaves the directory one whole set. When the directory cannot be examined for it, the
// command ends there, saying why, with nothing written.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "testing/command_line_run.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

std::string run(const std::vector<std::string>& args, int* rc,
                FileSystem& fs = systemFileSystem()) {
    CommandLineOutcome outcome = runCommandLineIn(fs, args);
    *rc = outcome.rc;
    return outcome.said;
}

TEST(RecoveryAtStart, EveryCommandFinishesTheReplacementFirst) {
    const RotationDatabase& db = rotationDatabase();
    struct Case {
        const char* name;
        std::vector<std::string> args;  // the directory is appended
        int rc;
    };
    const Case cases[] = {
        {"--check", {"--check"}, 0},
        {"--list", {"--list"}, 0},
        {"--apply with a missing EDITS file", {"--apply", "/nonexistent/EDITS", "--in-place"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Killed after its first rename: NAME2.DAT is already NAME2.OLD.
        writeRotationStage(db, dir.path(), 1);
        std::vector<std::string> args = c.args;
        args.push_back(dir.path());
        int rc = -1;
        const std::string said = run(args, &rc);
        EXPECT_EQ(rc, c.rc) << said;
        EXPECT_EQ(db.whichSet(dir.path()), "new") << said;
        EXPECT_EQ(leftovers(dir.path()), "") << said;
        EXPECT_NE(said.find("the replacement has been finished"), std::string::npos) << said;
    }
}

// The set a directory in small letters holds, as whichSet names it.
std::string whichSetIgnoringCase(const RotationDatabase& db, const std::string& dir) {
    TempDir copy;
    for (const auto& [name, bytes] : readFiles(dir)) {
        std::string plain = name;
        for (char& c : plain)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        writeFiles(copy.path(), {{plain, bytes}});
    }
    return db.whichSet(copy.path());
}

// An I/O error on any one look at the directory before the recovery's first rename (its
// kind, a listing, a file's kind, the lock, the journal, the fingerprints): in a directory
// in small letters a lookup that silently fell back to the capital names would take the
// committed journal for none, remove its .NEW files and leave a mixed set.
TEST(RecoveryAtStart, AFailureToExamineTheDirectoryEndsEveryCommandWithNothingWritten) {
    const RotationDatabase& db = rotationDatabase();
    TempDir output, editsDir;
    // No edits: the run only rewrites the recovered set.
    const std::string edits = editsDir.path() + "EDITS";
    writeFiles(editsDir.path(), {{"EDITS", ""}});
    struct Case {
        const char* name;
        std::vector<std::string> args;  // the directory is appended
    };
    const Case cases[] = {
        {"--check", {"--check"}},
        {"--list", {"--list"}},
        {"--similar", {"--similar"}},
        {"--apply --in-place", {"--apply", edits, "--in-place"}},
        {"--apply --output", {"--apply", edits, "--output", output.path()}},
        {"--restore", {"--restore"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        FaultFileSystem fault(systemFileSystem());
        fault.skipSyncs(true);
        std::vector<std::string> log;
        {
            TempDir dir;
            // Three renames made: NAME2 replaced, INDIV2.DAT moved to INDIV2.OLD. In small
            // letters, where a failed lookup once fell back to the capital TOLMIR.JNL; where
            // names are case-blind (Windows) there is no such second spelling to fall back to.
            writeRotationStage(db, dir.path(), 3, false, namesAreCaseSensitive);
            args.push_back(dir.path());
            int rc = -1;
            const std::string said = run(args, &rc, fault);
            ASSERT_EQ(rc, 0) << c.name << ": " << said;
            log = fault.operations();
            args.pop_back();
        }
        std::size_t firstRename = 0;
        while (firstRename < log.size() && log[firstRename].rfind("rename ", 0) != 0) ++firstRename;
        ASSERT_LT(firstRename, log.size()) << c.name;
        int refused = 0;
        for (long k = 1; k <= static_cast<long>(firstRename); ++k) {
            SCOPED_TRACE(std::string(c.name) + ", EIO at operation " + std::to_string(k) + ": " +
                         log[static_cast<std::size_t>(k - 1)]);
            TempDir dir;
            writeRotationStage(db, dir.path(), 3, false, namesAreCaseSensitive);
            const FileMap before = readFiles(dir.path());
            args.push_back(dir.path());
            fault.failAt(k, EIO);
            int rc = -1;
            const std::string said = run(args, &rc, fault);
            fault.failAt(0);
            args.pop_back();
            if (said.find("the replacement has been finished") == std::string::npos) {
                ++refused;
                EXPECT_EQ(rc, 1) << said;
                EXPECT_NE(said.find(systemReason(EIO)), std::string::npos) << said;
                EXPECT_TRUE(readFiles(dir.path()) == before) << said;
            }
            // Whatever happened, the next start finds the replacement to finish, or finished.
            int checked = -1;
            const std::string check = run({"--check", dir.path()}, &checked);
            EXPECT_EQ(checked, 0) << said << check;
            EXPECT_EQ(leftovers(dir.path()), "") << said << check;
            const std::string set = whichSetIgnoringCase(db, dir.path());
            EXPECT_TRUE(set == "new" || (std::string(c.name) == "--restore" && set == "restored"))
                << set << "\n"
                << said << check;
        }
        std::printf(
            "recovery at start (%s): %zu operations before its first rename, %d ended "
            "the command with nothing written\n",
            c.name, firstRename, refused);
    }
}

}  // namespace
}  // namespace tolmir::testing
