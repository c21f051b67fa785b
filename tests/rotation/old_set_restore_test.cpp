// SPDX-License-Identifier: GPL-3.0-or-later
// The restore's own guard: what an unfinished rotation left is never overwritten, even
// when no recovery ran before it.

#include "rotation/old_set_restore.h"

#include <gtest/gtest.h>

#include "testing/directory_snapshot.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/system_error.h"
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

TEST(OldSetRestore, ACopyThatCannotBeRemovedIsNotToldAsRemoved) {
    // The copy of INDIV2.OLD fails, and so does the removal of the copies made: the
    // message must name what stayed, not say the copies are gone.
    std::string failedOperation;
    long k = 0;
    {
        TempDir dir;
        rotationDatabase().copyRunInto(dir.path());
        FaultFileSystem fs(systemFileSystem());
        bool committed = false;
        std::vector<std::string> notes;
        ASSERT_TRUE(restoreOldSet(DataDirectory(fs, dir.path()), &committed, &notes));
        const std::string copy = " " + dir.file("INDIV2.NEW");
        const auto& ops = fs.operations();
        for (std::size_t i = 0; i < ops.size() && k == 0; ++i) {
            const std::string& op = ops[i];
            const bool writes = op.rfind("append ", 0) == 0 || op.rfind("writeAt ", 0) == 0;
            if (writes && op.size() > copy.size() &&
                op.compare(op.size() - copy.size(), copy.size(), copy) == 0) {
                k = static_cast<long>(i) + 1;
                failedOperation = op.substr(0, op.find(' '));
            }
        }
        ASSERT_GT(k, 0);
    }
    TempDir dir;
    rotationDatabase().copyRunInto(dir.path());
    const std::string before = dir.read("INDIV2.DAT");
    FaultFileSystem fs(systemFileSystem());
    fs.failAt(k, EACCES, true);
    fs.failOnly({failedOperation, "remove"});
    bool committed = true;
    std::vector<std::string> notes;
    Status s = restoreOldSet(DataDirectory(fs, dir.path()), &committed, &notes);
    ASSERT_FALSE(s);
    EXPECT_FALSE(committed);
    EXPECT_EQ(dir.read("INDIV2.DAT"), before);
    EXPECT_TRUE(dir.exists("NAME2.NEW"));
    EXPECT_NE(s.message().find("nothing was renamed"), std::string::npos) << s.message();
    EXPECT_EQ(s.message().find("have been removed"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("NAME2.NEW: " + testing::systemReason(EACCES)), std::string::npos)
        << s.message();
}

}  // namespace
}  // namespace tolmir::testing
