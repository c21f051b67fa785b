// Every start of the command line finishes a rotation that an earlier run committed and
// did not finish, before it does anything else: even a run refused for another reason
// leaves the directory one whole set.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "testing/command_line_run.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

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

}  // namespace
}  // namespace tolmir::testing
