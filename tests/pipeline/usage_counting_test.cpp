// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/usage_counting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/record_block_reader.h"
#include "record_files_fixture.h"
#include "recording_run_view.h"
#include "testing/failing_reads.h"
#include "util/file_system.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

using testing::Bytes;
using testing::headerRecord;
using testing::markDeleted;
using testing::recordFile;
using testing::RecordingRunView;
using testing::recordWithNames;

constexpr RecordKind individual = RecordKind::individual;
constexpr RecordKind marriage = RecordKind::marriage;

// Every case runs twice: counted as --list counts, and on the second thread as the run
// counts, which must show and find the same.
class UsageCountingTest : public testing::PipelineTest {
  protected:
    // Writes both files, because the count refuses to start when one is missing; a test without
    // marriages passes an empty list.
    void writeFiles(const std::vector<Bytes>& individuals, const std::vector<Bytes>& marriages) {
        dir.write("INDIV2.DAT", recordFile(individual, individuals));
        dir.write("MARR2.DAT", recordFile(marriage, marriages));
    }

    std::vector<std::int32_t> counts(const NameTable& table) const {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 1; i <= table.nameCount(); ++i)
            out.push_back(entry(table, i).usageCount);
        return out;
    }

    // `before` stands for the name load of a real run, between the start and the finish.
    Status count(NameTable& table, bool background, FileSystem& fs = systemFileSystem(),
                 std::chrono::milliseconds before = std::chrono::milliseconds(0)) {
        DataDirectory data(fs, dir.path());
        if (!background) return countNameUses(data, table, view);
        BackgroundCount counting;
        counting.start(data);
        std::this_thread::sleep_for(before);
        if (counting.showFirstPass(view)) alongsideSaw.push_back(view.events);
        return counting.finish(table, view);
    }

    RecordingRunView view;
    std::vector<std::vector<std::string>> alongsideSaw;  // the events when work alongside may start
};

class CountingTest : public UsageCountingTest, public ::testing::WithParamInterface<bool> {
  protected:
    Status count(NameTable& table, FileSystem& fs = systemFileSystem(),
                 std::chrono::milliseconds before = std::chrono::milliseconds(0)) {
        return UsageCountingTest::count(table, GetParam(), fs, before);
    }
};

INSTANTIATE_TEST_SUITE_P(Ways, CountingTest, ::testing::Values(false, true),
                         [](const auto& way) { return way.param ? "Background" : "InLine"; });

TEST_P(CountingTest, CountsEveryFieldOfOrdinaryRecords) {
    // Given name 3 as the first field of three individuals and in one marriage, name 1
    // twice in one record, and a marked individual naming 2 and 4.
    Bytes deleted = recordWithNames(individual, {2, 4});
    markDeleted(individual, deleted);
    writeFiles({recordWithNames(individual, {3}), recordWithNames(individual, {3, 1, 1}), deleted,
                recordWithNames(individual, {3})},
               {recordWithNames(marriage, {0, 0, 3})});
    NameTable table = makeTable({"Name", "Brown", "Smith", "Jones"});
    ASSERT_TRUE(count(table));
    // Each field counts by itself, so name 1, twice in one record, gets 2. Name 3 gets 3 from the
    // individuals and 1 from the marriage. The deleted record adds nothing, which leaves names 2
    // and 4 at 0.
    EXPECT_EQ(counts(table), (std::vector<std::int32_t>{2, 0, 4, 0}));
}

TEST_P(CountingTest, ZeroAndNumbersAboveTheNameCountCountNothing) {
    writeFiles({recordWithNames(individual, {0, 3, 4, 65535, 2})},
               {recordWithNames(marriage, {4, 0, 9, 1})});
    NameTable table = makeTable({"Name", "Brown", "Smith"});
    ASSERT_TRUE(count(table));
    // With three names in the table, 4, 9 and 65535 lie above the last entry and 0 means no name.
    // What remains is 3 and 2 from the individual and 1 from the marriage.
    EXPECT_EQ(counts(table), (std::vector<std::int32_t>{1, 1, 1}));
}

TEST_P(CountingTest, ReadsOnlyTheNameFields) {
    // Every name field names a name of its own; every other byte holds 0x01, which would
    // count name 257 if it were read.
    std::vector<std::uint16_t> indivNames(24), marrNames(5);
    for (std::uint16_t k = 0; k < 24; ++k) indivNames[k] = static_cast<std::uint16_t>(k + 1);
    for (std::uint16_t k = 0; k < 5; ++k) marrNames[k] = static_cast<std::uint16_t>(k + 25);
    Bytes person(recordSize(individual), 0x01), couple(recordSize(marriage), 0x01);
    for (std::size_t k = 0; k < 24; ++k)
        storeNameField(person.data(), nameFieldOffsets(individual)[k], indivNames[k]);
    for (std::size_t k = 0; k < 5; ++k)
        storeNameField(couple.data(), nameFieldOffsets(marriage)[k], marrNames[k]);
    writeFiles({person}, {couple});
    // The table needs more than 257 names here: in a shorter one a stray 0x0101 would be passed
    // over as too high, and the test would not notice the wrong read.
    NameTable table = makeTable(std::vector<std::string>(300, "X"));
    ASSERT_TRUE(count(table));
    std::vector<std::int32_t> expected(300, 0);
    // 24 fields of the individual and 5 of the marriage name 1 to 29, once each.
    for (int k = 0; k < 29; ++k) expected[static_cast<std::size_t>(k)] = 1;
    EXPECT_EQ(counts(table), expected);
}

TEST_P(CountingTest, AddsToCountsAlreadyHeld) {
    writeFiles({recordWithNames(individual, {1})}, {});
    NameTable table = makeTable({"Smith"});
    NameEntry e = entry(table, 1);
    e.usageCount = 5;
    table.put(1, e);
    ASSERT_TRUE(count(table));
    // 5 held before and 1 found give 6. The count doesn't clear the table first, so a caller who
    // wants fresh numbers has to set them to 0.
    EXPECT_EQ(entry(table, 1).usageCount, 6);
}

TEST_P(CountingTest, AnnouncesEachPassAndShowsProgressPerRecord) {
    writeFiles({recordWithNames(individual, {1}), recordWithNames(individual, {1})}, {});
    NameTable table = makeTable({"Smith"});
    ASSERT_TRUE(count(table));
    // The marriage file holds no records, yet its pass is still announced with a phase and a
    // scale; there is just no progress to follow.
    EXPECT_EQ(view.events,
              (std::vector<std::string>{
                  "phase Search each individual and count the names", "scale", "progress 1/2",
                  "progress 2/2", "phase Search the marriages and count the names", "scale"}));
    // The work done alongside the count starts once the first pass is shown.
    if (GetParam()) {
        EXPECT_EQ(alongsideSaw,
                  (std::vector<std::vector<std::string>>{
                      {"phase Search each individual and count the names", "scale"}}));
    }
}

TEST_P(CountingTest, FilesFoundWithoutRegardToCase) {
    dir.write("indiv2.dat", recordFile(individual, {recordWithNames(individual, {1})}));
    dir.write("Marr2.Dat", recordFile(marriage, {recordWithNames(marriage, {1})}));
    NameTable table = makeTable({"Smith"});
    ASSERT_TRUE(count(table));
    EXPECT_EQ(entry(table, 1).usageCount, 2);
}

struct RefusalCase {
    const char* what;
    bool individualsPresent;
    bool marriagesPresent;
    std::size_t individualBytesCut;  // taken off the end of INDIV2.DAT
    std::size_t marriageBytesCut;
    // The file name that the error message must contain.
    const char* named;
};

class RefusalTest : public UsageCountingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusedNamingTheFileAndCountingNothing) {
    const RefusalCase& c = GetParam();
    Bytes people = recordFile(individual,
                              {recordWithNames(individual, {1}), recordWithNames(individual, {1})});
    Bytes couples = recordFile(marriage, {recordWithNames(marriage, {1})});
    // Cut from the end, so the header still promises the full number of records unless the cut
    // reaches into the header itself.
    people.resize(people.size() - c.individualBytesCut);
    couples.resize(couples.size() - c.marriageBytesCut);
    if (c.individualsPresent) dir.write("INDIV2.DAT", people);
    if (c.marriagesPresent) dir.write("MARR2.DAT", couples);
    // Both ways are run inside the test, since its parameter is already taken by the refusal case.
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "on the second thread" : "in line");
        NameTable table = makeTable({"Smith"});
        // The view serves both passes, so events left by the first would be blamed on the second.
        view.events.clear();
        Status s = UsageCountingTest::count(table, background);
        ASSERT_FALSE(s) << c.what;
        EXPECT_NE(s.message().find(c.named), std::string::npos) << s.message();
        EXPECT_EQ(entry(table, 1).usageCount, 0);
        // The bad file is found before the long pass starts.
        EXPECT_TRUE(view.events.empty());
        EXPECT_TRUE(alongsideSaw.empty());
    }
}

// Header and individual records take 92 bytes each, so the file with two people has 276. Cutting 2
// * 92 + 1 leaves 91, one byte less than a header. A marriage record takes 28 bytes, which makes
// that cut exactly one whole record.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(RefusalCase{"no INDIV2.DAT", false, true, 0, 0, "INDIV2.DAT"},
                      RefusalCase{"no MARR2.DAT", true, false, 0, 0, "MARR2.DAT"},
                      RefusalCase{"INDIV2.DAT one byte short", true, true, 1, 0, "INDIV2.DAT"},
                      RefusalCase{"MARR2.DAT a record short", true, true, 0, 28, "MARR2.DAT"},
                      RefusalCase{"INDIV2.DAT without a whole header", true, true, 2 * 92 + 1, 0,
                                  "INDIV2.DAT"}));

TEST_P(CountingTest, HeaderCountOfZeroReadsNoRecord) {
    // A partial record beyond the count is not looked at.
    Bytes people = headerRecord(individual, 0);
    Bytes extra = recordWithNames(individual, {1});
    // One byte short of a record. The header's count decides how much is needed, so bytes beyond
    // it are no ground for refusal, while a file shorter than its header promises is refused.
    people.insert(people.end(), extra.begin(), extra.end() - 1);
    dir.write("INDIV2.DAT", people);
    dir.write("MARR2.DAT", headerRecord(marriage, 0));
    NameTable table = makeTable({"Smith"});
    ASSERT_TRUE(count(table));
    EXPECT_EQ(entry(table, 1).usageCount, 0);
}

// Files long enough for their later records to be counted apart: four blocks of
// individuals and two and a half of marriages.
const std::int32_t individualsPerBlock =
    static_cast<std::int32_t>(RecordBlockReader::blockBytes / recordSize(individual));
// Has to stay below individualsPerBlock, since values at this level are set up in the order in
// which they are defined.
const std::int32_t longIndividuals = 4 * individualsPerBlock;
// Multiplied by 5 before the divisions, because halving a whole number of blocks first would lose
// the half.
const std::int32_t longMarriages =
    static_cast<std::int32_t>(5 * RecordBlockReader::blockBytes / recordSize(marriage) / 2);

// Builds the events that one pass should show. upTo is smaller than total when a pass breaks off:
// 2 of 3 gives the phase, the scale, "progress 1/3" and "progress 2/3".
std::vector<std::string> progressOf(const char* title, std::int32_t upTo, std::int32_t total) {
    std::vector<std::string> events{std::string("phase ") + title, "scale"};
    for (std::int32_t r = 1; r <= upTo; ++r)
        events.push_back("progress " + std::to_string(r) + "/" + std::to_string(total));
    return events;
}

TEST_P(CountingTest, LongFilesCountEveryRecordAndShowItsProgressInOrder) {
    std::vector<Bytes> people;
    std::vector<std::int32_t> expected(7, 0);
    for (std::int32_t r = 1; r <= longIndividuals; ++r) {
        // The two names run through cycles of 7 and 5, so they sometimes coincide: record 1 gives
        // name 2 twice, record 7 gives 1 and 3. Each record adds to the sums, so a block left out
        // or counted twice would show in them.
        const auto a = static_cast<std::uint16_t>(r % 7 + 1);
        const auto b = static_cast<std::uint16_t>(r % 5 + 1);
        people.push_back(recordWithNames(individual, {a, 0, b}));
        ++expected[a - 1];
        ++expected[b - 1];
    }
    std::vector<Bytes> couples;
    for (std::int32_t r = 1; r <= longMarriages; ++r) {
        const auto a = static_cast<std::uint16_t>(r % 3 + 1);
        couples.push_back(recordWithNames(marriage, {0, 0, 0, 0, a}));
        ++expected[a - 1];
    }
    writeFiles(people, couples);
    std::vector<std::string> events =
        progressOf("Search each individual and count the names", longIndividuals, longIndividuals);
    const std::vector<std::string> second =
        progressOf("Search the marriages and count the names", longMarriages, longMarriages);
    events.insert(events.end(), second.begin(), second.end());
    // With threads, and counted in line when the system has none to give.
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "threads" : "no threads");
        // Threads are refused for as long as this holds a value, which is until the end of the
        // pass through the loop.
        std::optional<RefusedThreads> noThreads;
        if (!threads) noThreads.emplace();
        NameTable table = makeTable({"A", "B", "C", "D", "E", "F", "G"});
        view.events.clear();
        ASSERT_TRUE(count(table));
        EXPECT_EQ(counts(table), expected);
        // The whole sequence is compared, so blocks counted apart must still be shown in file
        // order, and the marriages not before the last individual.
        EXPECT_EQ(view.events, events);
    }
}

TEST_P(CountingTest, TheFirstFailingReadInFileOrderIsReportedAfterTheRecordsBeforeIt) {
    std::vector<Bytes> people(static_cast<std::size_t>(longIndividuals),
                              recordWithNames(individual, {1}));
    writeFiles(people, {recordWithNames(marriage, {1})});
    // The last block alone fails, then every block from the second on; the count may have
    // failed long before it is shown (a wait as long as a name load), or not, or have been
    // counted in line for want of a thread: what is shown is the same.
    using std::chrono::milliseconds;
    for (std::int32_t firstFailing : {3 * individualsPerBlock + 1, individualsPerBlock + 1}) {
        for (bool threads : {true, false}) {
            for (milliseconds before : {milliseconds(0), milliseconds(200)}) {
                SCOPED_TRACE(std::to_string(firstFailing) +
                             (threads ? ", threads" : ", no threads") + ", " +
                             std::to_string(before.count()) + " ms");
                std::optional<RefusedThreads> noThreads;
                if (!threads) noThreads.emplace();
                const std::uint64_t offset = static_cast<std::uint64_t>(firstFailing) * 92;
                testing::FailingReadsFrom fs(systemFileSystem(), "INDIV2", offset);
                NameTable table = makeTable({"Smith"});
                view.events.clear();
                Status s = count(table, fs, before);
                ASSERT_FALSE(s);
                EXPECT_EQ(s.message(), "cannot read at " + std::to_string(offset));
                EXPECT_EQ(entry(table, 1).usageCount, 0);
                EXPECT_EQ(view.events, progressOf("Search each individual and count the names",
                                                  firstFailing - 1, longIndividuals));
            }
        }
    }
}

// A load that ends early gives the count up wherever it has got to, shown or not, and
// waits for its threads; the same count started again counts and shows everything afresh.
TEST_F(UsageCountingTest, ACountGivenUpIsStoppedAndOneStartedAgainCountsAfresh) {
    std::vector<Bytes> people(static_cast<std::size_t>(longIndividuals),
                              recordWithNames(individual, {1}));
    writeFiles(people, {recordWithNames(marriage, {1})});
    DataDirectory data(systemFileSystem(), dir.path());
    BackgroundCount counting;
    for (bool shownFirst : {false, true}) {
        counting.start(data);
        if (shownFirst) {
            EXPECT_TRUE(counting.showFirstPass(view));
        }
        counting.stop();
    }
    {
        BackgroundCount dropped;
        dropped.start(data);
    }
    counting.start(data);
    view.events.clear();
    NameTable table = makeTable({"Smith"});
    ASSERT_TRUE(counting.showFirstPass(view));
    ASSERT_TRUE(counting.finish(table, view));
    EXPECT_EQ(entry(table, 1).usageCount, longIndividuals + 1);
    std::vector<std::string> events =
        progressOf("Search each individual and count the names", longIndividuals, longIndividuals);
    const std::vector<std::string> second =
        progressOf("Search the marriages and count the names", 1, 1);
    events.insert(events.end(), second.begin(), second.end());
    EXPECT_EQ(view.events, events);
}

}  // namespace
}  // namespace tolmir
