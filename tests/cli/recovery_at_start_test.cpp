// Every start of the command line finishes a rotation that an earlier run committed and
// did not finish, before it does anything else: even a run refused for another reason
// leaves the directory one whole set.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "testing/command_line_run.h"
#include "db/data_directory.h"
#include "rotation/rotation_journal.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

// The directory as a run leaves it that was killed after its first rename: NAME2.DAT is
// already NAME2.OLD, and the journal and the three .NEW files wait.
void writeHalfRotated(const RotationDatabase& db, const std::string& dir) {
    db.copyInto(dir);
    RotationJournal journal;
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string newer = dir + base + ".NEW";
        writeFiles(dir, {{std::string(base) + ".NEW", db.newSet.at(std::string(base) + ".DAT")}});
        JournalSet set{base, true, {}};
        ASSERT_TRUE(fingerprintFile(systemFileSystem(), newer, false, &set.newFile));
        journal.sets.push_back(set);
    }
    ASSERT_TRUE(writeJournal(DataDirectory(systemFileSystem(), dir), journal));
    std::filesystem::rename(dir + "NAME2.DAT", dir + "NAME2.OLD");
}

std::string run(const std::vector<std::string>& args, int* rc) {
    CommandLineOutcome outcome = runCommandLineIn(systemFileSystem(), args);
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
        writeHalfRotated(db, dir.path());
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

}  // namespace
}  // namespace tolmir::testing
