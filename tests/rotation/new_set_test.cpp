// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/new_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using testing::TempDir;

// The three files of a set: the name file finished, INDIV2.NEW complete but unsynced,
// MARR2.NEW still open, as a run leaves them while the names are rebuilt.
void writeAllThree(NewDatabaseSet& set) {
    FileSystem& fs = set.directory().fs();
    NameFileWriter& names = set.nameWriter();
    ASSERT_TRUE(names.create(fs, set.pathOf("NAME2")));
    ASSERT_TRUE(names.finish(0));
    const std::vector<std::uint8_t> header(recordSize(RecordKind::individual), ' ');
    RecordFileWriter& people = set.recordWriter(RecordKind::individual);
    ASSERT_TRUE(people.create(fs, set.pathOf("INDIV2"), RecordKind::individual));
    ASSERT_TRUE(people.writeHeader(header.data()));
    ASSERT_TRUE(people.complete());
    RecordFileWriter& couples = set.recordWriter(RecordKind::marriage);
    ASSERT_TRUE(couples.create(fs, set.pathOf("MARR2"), RecordKind::marriage));
}

TEST(NewDatabaseSet, GoingWithoutReleaseRemovesEveryFileInWhateverStateItIs) {
    TempDir dir;
    dir.write("KEEP.DAT", "x");
    {
        NewDatabaseSet set(DataDirectory(systemFileSystem(), dir.path()));
        writeAllThree(set);
        EXPECT_EQ(dir.names(),
                  (std::vector<std::string>{"INDIV2.NEW", "KEEP.DAT", "MARR2.NEW", "NAME2.NEW"}));
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"KEEP.DAT"});
}

TEST(NewDatabaseSet, AFailedFinishRemovesTheWholeSetAndAbandonIsIdempotent) {
    TempDir dir;
    NewDatabaseSet set(DataDirectory(systemFileSystem(), dir.path()));
    writeAllThree(set);
    // MARR2.NEW is removed under the set, so its sync fails.
    ASSERT_TRUE(set.recordWriter(RecordKind::marriage).complete());
    ASSERT_TRUE(systemFileSystem().remove(dir.file("MARR2.NEW")));
    EXPECT_FALSE(set.finish());
    EXPECT_TRUE(dir.names().empty());
    dir.write("NAME2.NEW", "not the set's");
    EXPECT_TRUE(set.abandon());
    EXPECT_TRUE(dir.exists("NAME2.NEW"));
}

TEST(NewDatabaseSet, ReleasedFilesStayAndAnExistingSetIsRemovedByName) {
    TempDir dir;
    {
        NewDatabaseSet set(DataDirectory(systemFileSystem(), dir.path()));
        writeAllThree(set);
        ASSERT_TRUE(set.recordWriter(RecordKind::marriage).complete());
        ASSERT_TRUE(set.finish());
        set.release();
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"INDIV2.NEW", "MARR2.NEW", "NAME2.NEW"}));
    EXPECT_TRUE(NewDatabaseSet::existing(DataDirectory(systemFileSystem(), dir.path())).abandon());
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace tolmir
