// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/new_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "util/crc32.h"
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
    // Blanks the length of one individual record serve as the header, since these tests look at
    // which files exist and not at their content.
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

// The rotation takes these in place of reading the files back, so a fingerprint must be
// the file's as it is on disk, and a file its writer did not sum must be read.
TEST(NewDatabaseSet, WrittenAnswersWhatItsWritersSummedAndTheRewriteTallied) {
    TempDir dir;
    NewDatabaseSet set(DataDirectory(systemFileSystem(), dir.path()));
    writeAllThree(set);
    WrittenRecordFile seen[2];
    seen[0].count = 7;
    seen[0].marked = 2;
    seen[0].highestField = 5;
    seen[1].count = 3;

    const char* const files[] = {"NAME2.NEW", "INDIV2.NEW", "MARR2.NEW"};
    const struct {
        const char* when;
        bool finished;  // the record files completed and synced by finish()
        bool summed[3];
    } cases[] = {{"record files unfinished", false, {true, false, false}},
                 {"all finished", true, {true, true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        if (c.finished) {
            ASSERT_TRUE(set.recordWriter(RecordKind::marriage).complete());
            ASSERT_TRUE(set.finish());
        }
        const WrittenSet written = set.written(seen);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(files[k]);
            ASSERT_EQ(written.fingerprints[k].has_value(), c.summed[k]);
            if (!c.summed[k]) continue;
            const std::string bytes = dir.read(files[k]);
            EXPECT_EQ(written.fingerprints[k]->size, bytes.size());
            EXPECT_EQ(written.fingerprints[k]->crc, crc32(0, bytes.data(), bytes.size()));
        }
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(files[k + 1]);
            const WrittenRecordFile& file = written.recordFiles[k];
            if (!c.summed[k + 1]) {
                EXPECT_EQ(file.count, -1);  // counted from the file instead
                continue;
            }
            EXPECT_EQ(file.count, seen[k].count);
            EXPECT_EQ(file.marked, seen[k].marked);
            EXPECT_EQ(file.highestField, seen[k].highestField);
            EXPECT_EQ(file.size, dir.read(files[k + 1]).size());
        }
    }
}

}  // namespace
}  // namespace tolmir
