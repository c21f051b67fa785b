// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/record_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/record_block_reader.h"
#include "record_files_fixture.h"
#include "recording_run_view.h"
#include "support/array_store.h"
#include "testing/failing_reads.h"
#include "testing/fault_file_system.h"
#include "util/file_system.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

using testing::Bytes;
using testing::headerRecord;
using testing::markDeleted;
using testing::recordFile;
using testing::RecordingRunView;
using testing::recordOf;
using testing::recordWithNames;

constexpr RecordKind individual = RecordKind::individual;
constexpr RecordKind marriage = RecordKind::marriage;

// Gives bytes the type that whole files are compared in when they are read back through dir.read.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class RecordRewriteTest : public testing::PipelineTest {
  protected:
    // Old names 1 to 5: the root (1), a deleted name (2 gets 0), a used name that moves
    // down (3 gets 2), a name replaced by 3 (4 gets 2), and a used name (5 gets 3).
    NameTable renumberedTable() {
        NameTable table = makeTable({"Name", "Browne", "Jones", "Jons", "Smith"});
        // Indexed by old number minus 1. Old 3 and old 4 both end at 2, which is how a replaced
        // name passes its references to the name that stays.
        const std::int32_t newNumbers[] = {1, 0, 2, 2, 3};
        for (std::int32_t i = 1; i <= 5; ++i) {
            NameEntry e = entry(table, i);
            e.newNumber = newNumbers[i - 1];
            table.put(i, e);
        }
        return table;
    }

    // Source and target are the same directory here. The steps must keep this order: release() is
    // reached only after the rewrite and finish() have both succeeded. After a failure, files goes
    // out of scope unreleased, and the tests expect no .NEW file then.
    Status rewrite(const NameTable& table, FileSystem& fs = systemFileSystem()) {
        DataDirectory data(fs, dir.path());
        NewDatabaseSet files(data);
        Status s = rewriteRecordFiles(data, files, table, view);
        if (s) s = files.finish();
        if (s) files.release();
        return s;
    }

    RecordingRunView view;
};

TEST_F(RecordRewriteTest, RenumbersNameFieldsOfOrdinaryRecords) {
    dir.write("INDIV2.DAT",
              recordFile(individual, {recordWithNames(individual, {5, 4, 3, 2, 0, 1, 6, 65535})}));
    dir.write("MARR2.DAT", recordFile(marriage, {recordWithNames(marriage, {2, 3, 4, 5, 9})}));
    ASSERT_TRUE(rewrite(renumberedTable()));
    // Field by field: 5 becomes 3, 4 and 3 become 2, 2 becomes 0 because that name is deleted, 0
    // stays 0 and 1 stays 1. The table has five entries, so 6 and 65535, the largest value a
    // 16-bit field can hold, refer to no name and become 0.
    EXPECT_EQ(recordOf(individual, dir.read("INDIV2.NEW"), 1),
              recordWithNames(individual, {3, 2, 2, 0, 0, 1, 0, 0}));
    EXPECT_EQ(recordOf(marriage, dir.read("MARR2.NEW"), 1),
              recordWithNames(marriage, {0, 2, 2, 3, 0}));
}

TEST_F(RecordRewriteTest, EveryNameFieldIsRenumberedAndNoOtherByte) {
    // All fields name 5 (new 3); every other byte holds 5 as well, as if it were a name.
    Bytes person(recordSize(individual), 5), couple(recordSize(marriage), 5);
    // The expected records start as copies and change only at the name field offsets, so a rewrite
    // that touches another byte, or misses one field, fails the comparison.
    Bytes newPerson = person, newCouple = couple;
    for (std::size_t offset : nameFieldOffsets(individual)) {
        storeNameField(person.data(), offset, 5);
        storeNameField(newPerson.data(), offset, 3);
    }
    for (std::size_t offset : nameFieldOffsets(marriage)) {
        storeNameField(couple.data(), offset, 5);
        storeNameField(newCouple.data(), offset, 3);
    }
    dir.write("INDIV2.DAT", recordFile(individual, {person}));
    dir.write("MARR2.DAT", recordFile(marriage, {couple}));
    ASSERT_TRUE(rewrite(renumberedTable()));
    EXPECT_EQ(recordOf(individual, dir.read("INDIV2.NEW"), 1), newPerson);
    EXPECT_EQ(recordOf(marriage, dir.read("MARR2.NEW"), 1), newCouple);
}

// A value group before and after the rewrite. Both vectors have the same length, and that length,
// 4 or 3, selects which of the two lists of group offsets the case is written to.
struct ValueGroupCase {
    Bytes before;
    Bytes after;
};

class ValueGroupTest : public RecordRewriteTest,
                       public ::testing::WithParamInterface<ValueGroupCase> {};

// Puts the case's bytes into every group of its size in both kinds of record, so one run covers
// all the offsets. The group is cleared only if its last byte is 2 and the bytes before it are 0.
TEST_P(ValueGroupTest, OnlyTheOneValueIsCleared) {
    const ValueGroupCase& c = GetParam();
    const auto groups =
        c.before.size() == 4 ? valueGroup4Offsets(individual) : valueGroup3Offsets(individual);
    const auto marriageGroups =
        c.before.size() == 4 ? valueGroup4Offsets(marriage) : valueGroup3Offsets(marriage);
    // Name 1 keeps its number and the other name fields are 0, so renumbering changes nothing and
    // a difference can only come from the value groups.
    Bytes person = recordWithNames(individual, {1}), couple = recordWithNames(marriage, {1});
    Bytes newPerson = person, newCouple = couple;
    for (std::size_t offset : groups) {
        std::copy(c.before.begin(), c.before.end(), person.begin() + static_cast<long>(offset));
        std::copy(c.after.begin(), c.after.end(), newPerson.begin() + static_cast<long>(offset));
    }
    for (std::size_t offset : marriageGroups) {
        std::copy(c.before.begin(), c.before.end(), couple.begin() + static_cast<long>(offset));
        std::copy(c.after.begin(), c.after.end(), newCouple.begin() + static_cast<long>(offset));
    }
    dir.write("INDIV2.DAT", recordFile(individual, {person}));
    dir.write("MARR2.DAT", recordFile(marriage, {couple}));
    ASSERT_TRUE(rewrite(renumberedTable()));
    EXPECT_EQ(recordOf(individual, dir.read("INDIV2.NEW"), 1), newPerson);
    EXPECT_EQ(recordOf(marriage, dir.read("MARR2.NEW"), 1), newCouple);
}

// The cases left unchanged each differ from the cleared pattern in one way: the 2 stands in
// another byte, the last byte is 3, or, as in {1, 0, 2}, an earlier byte is not 0.
INSTANTIATE_TEST_SUITE_P(Cases, ValueGroupTest,
                         ::testing::Values(ValueGroupCase{{0, 0, 0, 2}, {0, 0, 0, 0}},
                                           ValueGroupCase{{2, 0, 0, 0}, {2, 0, 0, 0}},
                                           ValueGroupCase{{0, 0, 2, 0}, {0, 0, 2, 0}},
                                           ValueGroupCase{{0, 0, 0, 3}, {0, 0, 0, 3}},
                                           ValueGroupCase{{0, 0, 2}, {0, 0, 0}},
                                           ValueGroupCase{{0, 2, 0}, {0, 2, 0}},
                                           ValueGroupCase{{1, 0, 2}, {1, 0, 2}}));

// The marked records hold what would change in an ordinary record: names 5, 4, 2 and 9 would
// become 3, 2, 0 and 0. Whole files are compared, so the header is covered as well.
TEST_F(RecordRewriteTest, MarkedRecordsAndTheHeaderAreCopiedByteForByte) {
    Bytes person = recordWithNames(individual, {5, 4, 2, 9});
    // The temporary vector lives until the end of the full expression, so its iterator stays valid
    // for the whole copy. The four bytes are the pattern that ValueGroupTest expects to be cleared
    // in a four-byte group.
    std::copy_n(Bytes{0, 0, 0, 2}.begin(), 4, person.begin() + 11);
    markDeleted(individual, person);
    Bytes couple = recordWithNames(marriage, {5, 2});
    std::copy_n(Bytes{0, 0, 2}.begin(), 3, couple.begin() + 18);
    markDeleted(marriage, couple);
    Bytes people = recordFile(individual, {person});
    Bytes couples = recordFile(marriage, {couple});
    // Header bytes beyond the count are copied too, whatever they hold.
    for (std::size_t k = 11; k < 92; ++k) people[k] = static_cast<std::uint8_t>(k * 7);
    // Starting at 11 leaves the count at indices 1 to 10 readable. Indices 11 to 27 get 33 to 81
    // in steps of 3, so the bytes differ from each other and from the usual blanks.
    for (std::size_t k = 11; k < 28; ++k) couples[k] = static_cast<std::uint8_t>(k * 3);
    dir.write("INDIV2.DAT", people);
    dir.write("MARR2.DAT", couples);
    ASSERT_TRUE(rewrite(renumberedTable()));
    EXPECT_EQ(dir.read("INDIV2.NEW"), text(people));
    EXPECT_EQ(dir.read("MARR2.NEW"), text(couples));
}

TEST_F(RecordRewriteTest, CountOfZeroWritesOnlyTheHeader) {
    // A partial record at the end, an append torn off, is no record.
    Bytes people = headerRecord(individual, 0);
    Bytes extra = recordWithNames(individual, {5});
    // Leaving out the last byte is what makes this a partial record. A whole record beyond a count
    // of 0 would be refused, as WholeRecordsBeyondTheCountAreRefused shows.
    people.insert(people.end(), extra.begin(), extra.end() - 1);
    dir.write("INDIV2.DAT", people);
    dir.write("MARR2.DAT", headerRecord(marriage, 0));
    ASSERT_TRUE(rewrite(renumberedTable()));
    EXPECT_EQ(dir.read("INDIV2.NEW"), text(headerRecord(individual, 0)));
    EXPECT_EQ(dir.read("MARR2.NEW"), text(headerRecord(marriage, 0)));
    // Both phases are still announced and their scales started, but no progress line follows
    // because there is no record to count.
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"phase Establishing the new INDIV2.DAT", "scale",
                                        "phase Establishing the new MARR2.DAT", "scale"}));
}

// A header counting fewer records than the file holds is damaged: the rewrite would drop
// the rest, so nothing is written.
TEST_F(RecordRewriteTest, WholeRecordsBeyondTheCountAreRefused) {
    // recordFile would write a count of 3, so the file is put together by hand: the header says 1,
    // three records follow, and the message must speak of the 2 beyond it.
    Bytes marriages = headerRecord(marriage, 1);
    for (int k = 0; k < 3; ++k) {
        Bytes record = recordWithNames(marriage, {1});
        marriages.insert(marriages.end(), record.begin(), record.end());
    }
    dir.write("INDIV2.DAT", recordFile(individual, {recordWithNames(individual, {1})}));
    dir.write("MARR2.DAT", marriages);
    Status s = rewrite(renumberedTable());
    EXPECT_EQ(s.code(), Status::Code::badData);
    EXPECT_NE(s.message().find(dir.file("MARR2.DAT") + " holds 2 whole records beyond the 1"),
              std::string::npos)
        << s.message();
    // INDIV2.DAT is in order and comes first, yet its new file must be missing too: a refusal of
    // either file leaves neither result.
    EXPECT_FALSE(dir.exists("INDIV2.NEW"));
    EXPECT_FALSE(dir.exists("MARR2.NEW"));
}

TEST_F(RecordRewriteTest, ShowsProgressPerRecord) {
    dir.write("INDIV2.DAT", recordFile(individual, {recordWithNames(individual, {1}),
                                                    recordWithNames(individual, {1})}));
    dir.write("MARR2.DAT", recordFile(marriage, {recordWithNames(marriage, {1})}));
    ASSERT_TRUE(rewrite(renumberedTable()));
    // Progress is shown after the phase and its scale, counts from 1, and starts again for the
    // second file with that file's own total.
    EXPECT_EQ(view.events,
              (std::vector<std::string>{
                  "phase Establishing the new INDIV2.DAT", "scale", "progress 1/2", "progress 2/2",
                  "phase Establishing the new MARR2.DAT", "scale", "progress 1/1"}));
}

// Every new number equal to the old: the new files are the old ones, byte for byte,
// provided no value group holds the one value that is cleared.
TEST_F(RecordRewriteTest, UnchangedNumberingGivesIdenticalFiles) {
    constexpr int names = 300;
    // The fixed seed gives the same records on every run, so a failure can be repeated.
    std::mt19937 random(11);
    auto randomRecord = [&](RecordKind kind) {
        Bytes record(recordSize(kind));
        for (auto& b : record) b = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random());
        for (std::size_t offset : nameFieldOffsets(kind)) {
            // The remainder lies between 0 and 300, so each field is either empty or names an
            // entry of the table. A higher number would become 0 and the files would differ.
            storeNameField(record.data(), offset,
                           static_cast<std::uint16_t>(random() % (names + 1)));
        }
        if (random() % 10 == 0) markDeleted(kind, record);
        // Half of the records that carry the mark, whether set above or by a random byte, skip the
        // change to the value groups below. They may hold the value that is cleared elsewhere, and
        // must still come out unchanged.
        if (record[kind == individual ? 10 : 27] == 'D' && random() % 2) return record;
        // Setting this bit makes the last byte of the group at least 16, so it cannot be 2 and the
        // group cannot be one that is cleared.
        for (std::size_t offset : valueGroup4Offsets(kind)) record[offset + 3] |= 0x10;
        for (std::size_t offset : valueGroup3Offsets(kind)) record[offset + 2] |= 0x10;
        return record;
    };
    std::vector<Bytes> people, couples;
    for (int r = 0; r < 500; ++r) people.push_back(randomRecord(individual));
    for (int r = 0; r < 200; ++r) couples.push_back(randomRecord(marriage));
    const Bytes peopleFile = recordFile(individual, people);
    const Bytes couplesFile = recordFile(marriage, couples);
    dir.write("INDIV2.DAT", peopleFile);
    dir.write("MARR2.DAT", couplesFile);

    NameTable table = makeTable(std::vector<std::string>(names, "X"));
    // The names are all the same text, so only the numbers set here can tell the entries apart.
    for (std::int32_t i = 1; i <= names; ++i) {
        NameEntry e = entry(table, i);
        e.newNumber = i;
        table.put(i, e);
    }
    ASSERT_TRUE(rewrite(table));
    EXPECT_EQ(dir.read("INDIV2.NEW"), text(peopleFile));
    EXPECT_EQ(dir.read("MARR2.NEW"), text(couplesFile));
}

TEST_F(RecordRewriteTest, WritesIntoTheTargetDirectoryAndOnlyReadsTheSource) {
    const Bytes people = recordFile(individual, {recordWithNames(individual, {5})});
    const Bytes couples = recordFile(marriage, {recordWithNames(marriage, {4})});
    dir.write("name2.dat", std::string("x"));
    dir.write("indiv2.dat", people);
    dir.write("marr2.dat", couples);
    const std::string out = dir.makeDirectory("out");
    // The rewrite() helper uses one directory for both roles, so the steps are written out here
    // with separate ones. The sources have lower-case names, which the pass has to find as well.
    DataDirectory source(systemFileSystem(), dir.path());
    DataDirectory target(systemFileSystem(), out);
    NewDatabaseSet files(target);
    ASSERT_TRUE(rewriteRecordFiles(source, files, renumberedTable(), view));
    ASSERT_TRUE(files.finish());
    files.release();
    // The full listing shows that the source directory gained no .NEW file and that the old names
    // kept their spelling.
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat", "out"}));
    EXPECT_EQ(dir.read("indiv2.dat"), text(people));
    EXPECT_EQ(recordOf(individual, dir.read("out/INDIV2.NEW"), 1),
              recordWithNames(individual, {3}));
    EXPECT_EQ(recordOf(marriage, dir.read("out/MARR2.NEW"), 1), recordWithNames(marriage, {2}));
}

TEST_F(RecordRewriteTest, ReplacesANewFileLeftByAnInterruptedRun) {
    // Equality with the bare header below proves that none of these bytes survive, neither at the
    // start nor as a tail behind shorter new content.
    dir.write("INDIV2.NEW", std::string(1000, 'z'));
    dir.write("INDIV2.DAT", recordFile(individual, {}));
    dir.write("MARR2.DAT", recordFile(marriage, {}));
    ASSERT_TRUE(rewrite(renumberedTable()));
    EXPECT_EQ(dir.read("INDIV2.NEW"), text(headerRecord(individual, 0)));
}

TEST_F(RecordRewriteTest, BadSourceIsRefusedBeforeAnythingIsWritten) {
    dir.write("INDIV2.DAT", recordFile(individual, {recordWithNames(individual, {5})}));
    Bytes couples = recordFile(marriage, {recordWithNames(marriage, {4})});
    // One byte less makes the only record that the header counts incomplete. The damage is in the
    // second file, so a pass that finished INDIV2 before looking at MARR2 would be caught if it
    // left a file.
    couples.pop_back();
    dir.write("MARR2.DAT", couples);
    Status s = rewrite(renumberedTable());
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("MARR2.DAT"), std::string::npos) << s.message();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"INDIV2.DAT", "MARR2.DAT"}));
}

// A table that no renumbering could have left would scramble every reference.
TEST_F(RecordRewriteTest, TableOutOfOrderOrNumbersOutOfRangeAreRefused) {
    dir.write("INDIV2.DAT", recordFile(individual, {recordWithNames(individual, {5})}));
    dir.write("MARR2.DAT", recordFile(marriage, {}));
    struct Damage {
        std::int32_t newNumber;
        std::int32_t oldNumber;
    };
    // Entry 3 is damaged in three ways: a new number above the five entries, a negative new
    // number, and a correct new number beside an old number that is not the entry's own position.
    for (Damage damage : {Damage{6, 3}, Damage{-1, 3}, Damage{2, 4}}) {
        NameTable table = renumberedTable();
        NameEntry e = entry(table, 3);
        e.newNumber = damage.newNumber;
        e.oldNumber = damage.oldNumber;
        table.put(3, e);
        EXPECT_FALSE(rewrite(table)) << damage.newNumber << " " << damage.oldNumber;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"INDIV2.DAT", "MARR2.DAT"}));
        // renumberedTable() makes a new table on every pass of the loop, so the arrays of this one
        // are released before the next is made.
        releaseAllArrays();
    }
}

// Every file operation of the pass fails in turn, once as an error and once as a short
// write: either the pass succeeds with the right files, or it fails, names the failure
// and leaves no .NEW file, with the .DAT files untouched.
// The old file's blocks are read ahead of the renumbering: a read that fails part way is
// still answered after every record before it was shown, and nothing new is left.
TEST_F(RecordRewriteTest, AReadFailingPartWayIsReportedAfterTheRecordsBeforeIt) {
    // Whole records per block, rounded down by the integer division. With blocks counted from
    // record 1, the failing records chosen below, perBlock + 1 and 2 * perBlock + 1, are the first
    // of the second and the third block.
    const auto perBlock =
        static_cast<std::int32_t>(RecordBlockReader::blockBytes / recordSize(individual));
    const std::int32_t total = 3 * perBlock;
    dir.write("INDIV2.DAT",
              recordFile(individual, std::vector<Bytes>(static_cast<std::size_t>(total),
                                                        recordWithNames(individual, {5, 4}))));
    dir.write("MARR2.DAT", recordFile(marriage, {recordWithNames(marriage, {2, 5})}));
    const NameTable table = renumberedTable();
    for (std::int32_t firstFailing : {perBlock + 1, 2 * perBlock + 1}) {
        for (bool threads : {true, false}) {
            SCOPED_TRACE(std::to_string(firstFailing) + (threads ? ", threads" : ", no threads"));
            // The optional keeps the object alive until this pass of the loop ends. Declared
            // inside the if, it would be gone before rewrite() runs. Both settings must give the
            // same message and the same events.
            std::optional<RefusedThreads> noThreads;
            if (!threads) noThreads.emplace();
            // The header takes the place of record 0, so record number times record size is the
            // offset at which that record begins.
            const std::uint64_t offset =
                static_cast<std::uint64_t>(firstFailing) * recordSize(individual);
            testing::FailingReadsFrom fs(systemFileSystem(), "INDIV2", offset);
            // The view belongs to the fixture and keeps adding events, so those of the previous
            // run are dropped before the comparison.
            view.events.clear();
            Status s = rewrite(table, fs);
            ASSERT_FALSE(s);
            EXPECT_EQ(s.message(), "cannot read at " + std::to_string(offset));
            std::vector<std::string> shown{"phase Establishing the new INDIV2.DAT", "scale"};
            // Progress must stop at firstFailing - 1, the last record before the failing read, and
            // no phase for MARR2.DAT may follow.
            for (std::int32_t r = 1; r < firstFailing; ++r)
                shown.push_back("progress " + std::to_string(r) + "/" + std::to_string(total));
            EXPECT_EQ(view.events, shown);
            EXPECT_FALSE(dir.exists("INDIV2.NEW"));
            EXPECT_FALSE(dir.exists("MARR2.NEW"));
        }
    }
}

// The tallies of a rewrite (the uses of watched numbers, the fields above the count, the
// marked records) cover every record of every block, however the work on the blocks is
// shared between threads, and only ordinary records count.
TEST_F(RecordRewriteTest, TalliesCoverEveryRecordOfEveryBlock) {
    const auto perBlock =
        static_cast<std::int32_t>(RecordBlockReader::blockBytes / recordSize(individual));
    std::vector<Bytes> people;
    std::int64_t expectedAbove = 0;
    long expectedMarked = 0;
    std::uint32_t expectedUses[6] = {};
    for (std::int32_t r = 1; r <= 3 * perBlock + 7; ++r) {
        // Varied per record, so that a block or a part of one left out shows in every count.
        const auto a = static_cast<std::uint16_t>(1 + r % 5);
        const auto b = static_cast<std::uint16_t>(r % 11 == 0 ? 9 : 3);
        Bytes record = recordWithNames(individual, {a, b, 4});
        if (r % 13 == 0) {
            markDeleted(individual, record);
            ++expectedMarked;
        } else {
            ++expectedUses[a];
            if (b <= 5) ++expectedUses[b];
            ++expectedUses[4];
            expectedAbove += b > 5;
        }
        people.push_back(record);
    }
    dir.write("INDIV2.DAT", recordFile(individual, people));
    dir.write("MARR2.DAT", recordFile(marriage, {recordWithNames(marriage, {4, 9, 2})}));
    NewNumberMap map({});
    ASSERT_TRUE(NewNumberMap::build(renumberedTable(), &map));
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "threads" : "no threads");
        std::optional<RefusedThreads> noThreads;
        if (!threads) noThreads.emplace();
        DataDirectory data(systemFileSystem(), dir.path());
        NewDatabaseSet files(data);
        RecordFilesRewrite rewrite;
        ZeroedFields zeroed;
        WrittenRecordFile written[2];
        FieldUses uses;
        uses.watched.assign(std::size_t{65536}, 0);
        for (int v : {2, 4, 5}) uses.watched[static_cast<std::size_t>(v)] = 1;
        ASSERT_TRUE(rewrite.open(data, files));
        ASSERT_TRUE(rewrite.write(map, view, &zeroed, written, &uses));
        for (std::uint16_t v = 1; v <= 5; ++v) {
            const bool watched = v == 2 || v == 4 || v == 5;
            EXPECT_EQ(uses.individual[v], watched ? expectedUses[v] : 0u) << v;
        }
        EXPECT_EQ(uses.marriage[4], 1u);
        EXPECT_EQ(uses.marriage[2], 1u);
        EXPECT_EQ(zeroed.individual, expectedAbove);
        EXPECT_EQ(zeroed.marriage, 1);
        EXPECT_EQ(written[0].marked, expectedMarked);
        EXPECT_EQ(written[0].count, static_cast<long>(people.size()));
        files.abandon().ignoreFailure();
    }
}

// First makes a good pair of files for comparison, then counts the operations of an undisturbed
// run, then repeats the run with a fault at each operation in turn, once as an error and once as a
// short write.
TEST_F(RecordRewriteTest, AFailedOperationLeavesNoNewFile) {
    std::vector<Bytes> people(3000, recordWithNames(individual, {5, 4, 3}));
    const Bytes peopleFile = recordFile(individual, people);
    const Bytes couplesFile = recordFile(marriage, {recordWithNames(marriage, {2, 5})});
    dir.write("INDIV2.DAT", peopleFile);
    dir.write("MARR2.DAT", couplesFile);
    const NameTable table = renumberedTable();

    ASSERT_TRUE(rewrite(table));
    const std::string goodPeople = dir.read("INDIV2.NEW");
    const std::string goodCouples = dir.read("MARR2.NEW");
    testing::FaultFileSystem counting(systemFileSystem());
    ASSERT_TRUE(rewrite(table, counting));
    const long operations = counting.operationCount();
    // Guards the loop below, which would prove little if hardly any operations were counted.
    ASSERT_GT(operations, 10);

    int failures = 0;
    for (long k = 1; k <= operations; ++k) {
        for (bool shortWrite : {false, true}) {
            // An earlier run that succeeded leaves its files behind, and they would be mistaken
            // for results of this one. Removing a file that does not exist is no error.
            std::filesystem::remove(dir.file("INDIV2.NEW"));
            std::filesystem::remove(dir.file("MARR2.NEW"));
            testing::FaultFileSystem fs(systemFileSystem());
            if (shortWrite) {
                fs.shortWriteAt(k);
            } else {
                fs.failAt(k);
            }
            Status s = rewrite(table, fs);
            // Operations count from 1 and the list from 0. The description comes from the
            // undisturbed run, which makes the same calls up to the fault.
            const std::string at = "operation " + std::to_string(k) + ": " +
                                   counting.operations()[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(dir.read("INDIV2.DAT"), text(peopleFile)) << at;
            EXPECT_EQ(dir.read("MARR2.DAT"), text(couplesFile)) << at;
            // A fault need not make the pass fail, but a pass that reports success must have
            // written both files completely.
            if (s) {
                EXPECT_EQ(dir.read("INDIV2.NEW"), goodPeople) << at;
                EXPECT_EQ(dir.read("MARR2.NEW"), goodCouples) << at;
                continue;
            }
            ++failures;
            EXPECT_FALSE(s.message().empty()) << at;
            EXPECT_FALSE(dir.exists("INDIV2.NEW")) << at << ": " << s.message();
            EXPECT_FALSE(dir.exists("MARR2.NEW")) << at << ": " << s.message();
        }
    }
    // Without this, the test would also pass if no fault ever took effect and every run succeeded.
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace tolmir
