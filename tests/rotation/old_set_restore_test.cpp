// SPDX-License-Identifier: GPL-3.0-or-later
// The restore's own guard: what an unfinished rotation left is never overwritten, even
// when no recovery ran before it.

#include "rotation/old_set_restore.h"

#include <gtest/gtest.h>

#include "testing/directory_snapshot.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

TEST(OldSetRestore, RefusesWhileAJournalOrANewFileIsThere) {
    for (const char* leftover : {"TOLMIR.JNL", "MARR2.NEW"}) {
        SCOPED_TRACE(leftover);
        TempDir dir;
        rotationDatabase().copyRunInto(dir.path());
        dir.write(leftover, "of an earlier run");
        const auto before = snapshotDirectory(dir.path());
        bool committed = true;
        std::vector<std::string> notes;
        Status s = restoreOldSet(DataDirectory(systemFileSystem(), dir.path()), &committed, &notes);
        EXPECT_EQ(s.code(), Status::Code::refused);
        EXPECT_NE(s.message().find(std::string(leftover) + " of an unfinished replacement"),
                  std::string::npos)
            << s.message();
        EXPECT_FALSE(committed);
        EXPECT_EQ(snapshotDirectory(dir.path()), before);
    }
}

}  // namespace
}  // namespace tolmir::testing
