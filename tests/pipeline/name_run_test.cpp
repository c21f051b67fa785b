// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doubles/virtual_clock.h"
#include "record_files_fixture.h"
#include "recording_run_view.h"
#include "support/memory_emulation.h"
#include "testing/fault_file_system.h"
#include "testing/forwarding_file_system.h"
#include "util/file_system.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

using testing::Bytes;
using testing::markDeleted;
using testing::recordFile;
using testing::recordWithNames;

constexpr RecordKind individual = RecordKind::individual;
constexpr RecordKind marriage = RecordKind::marriage;

// Also keeps the two calls that have no screen to act on here.
class RunRecorder : public testing::RecordingRunView {
  public:
    void clearScreen() override { events.push_back("clear"); }
    void waitForKey() override { events.push_back("key"); }

    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind("phase ", 0) == 0) out.push_back(e.substr(6));
        return out;
    }
    bool has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// Builds one 21-byte record: the left link in two bytes, low byte first, 17 bytes of name filled
// up with zeros, and the right link. A left link of 3 gives the bytes 03 00. A name over 17
// characters would be cut by the resize.
std::string nameRecord(std::uint16_t left, std::string name, std::uint16_t right) {
    name.resize(17, '\0');
    return std::string{static_cast<char>(left & 0xFF), static_cast<char>(left >> 8)} + name +
           std::string{static_cast<char>(right & 0xFF), static_cast<char>(right >> 8)};
}

// The header is as long as a record: for 4 names, " 4" filled with blanks to 10, then " 0" and 9
// blanks, 21 bytes in all.
std::string nameHeader(int count) {
    std::string text = " " + std::to_string(count);
    text.resize(10, ' ');
    return text + " 0" + std::string(9, ' ');
}

std::string nameFile(const std::vector<std::string>& names) {
    std::string out = nameHeader(static_cast<int>(names.size()));
    for (const std::string& name : names) out += nameRecord(0, name, 0);
    return out;
}

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class NameRunTest : public testing::PipelineTest {
  protected:
    // Load order: 1 SMITH, 2 NAME, 3 JONS, 4 JONES, 5 BROWNE, 6 ADAMS. Smith is used 3
    // times, Jons once (its second use is in a record marked "D"), Jones and Adams twice,
    // Name and Browne never. A field holds 7, above the name count.
    void writeDatabase(const std::string& directory) {
        Bytes deleted = recordWithNames(individual, {3});
        markDeleted(individual, deleted);
        individuals = {recordWithNames(individual, {1, 3}), recordWithNames(individual, {4, 6}),
                       deleted, recordWithNames(individual, {7, 0, 1})};
        marriages = {recordWithNames(marriage, {4}), recordWithNames(marriage, {1, 6})};
        files[directory + "NAME2.DAT"] =
            nameFile({"SMITH", "NAME", "JONS", "JONES", "BROWNE", "ADAMS"});
        files[directory + "INDIV2.DAT"] = text(recordFile(individual, individuals));
        files[directory + "MARR2.DAT"] = text(recordFile(marriage, marriages));
        for (const auto& [path, bytes] : files) writeFile(path, bytes);
    }

    // Paths in files begin with dir.path(), while dir.write takes a name relative to it, so that
    // prefix is cut off by its length. A path from elsewhere would be cut at the wrong place.
    void writeFile(const std::string& path, const std::string& bytes) {
        const std::string name = path.substr(dir.path().size());
        dir.write(name, bytes);
    }

    NameRunResult run(const NameRunHooks& hooks, std::string target = "",
                      FileSystem* fs = &systemFileSystem()) {
        NameRunSettings settings;
        settings.fs = fs;
        settings.dataDirectory = dir.path();
        settings.targetDirectory = std::move(target);
        settings.rules.capitalizeFirst = true;
        settings.clock = &clock;
        return runNames(settings, cb, view, hooks);
    }

    // Replaces Jons by Jones and deletes Adams; the review withdraws the deletion.
    NameRunHooks editingHooks() {
        // Positions here are those of the sorted list, not the load order: Adams 1, Browne 2,
        // Jones 3, Jons 4, Name 5, Smith 6. The edit makes change 1 and the deletion change 2, the
        // one the review takes back. An answer of 1 lets the run go on, -1 stops it.
        NameRunHooks hooks;
        hooks.editor = [this](ListContext& list, int* answer) {
            NameAction outcome{};
            Status s = editName(list, 4, "jones", &outcome);
            if (s) s = deleteName(list, 1, &outcome);
            editorSaw = list.changeCount;
            *answer = 1;
            return s;
        };
        hooks.review = [this](ListContext& list, int* answer) {
            reviewSaw = list.changeCount;
            Withdrawal outcome{};
            *answer = 1;
            return withdrawChange(list, 2, &outcome);
        };
        return hooks;
    }

    // The answer is captured by value, since the hook is called after this function has returned.
    static NameRunHooks quietHooks(int answer) {
        NameRunHooks hooks;
        hooks.editor = [answer](ListContext&, int* a) {
            *a = answer;
            return Status::ok();
        };
        return hooks;
    }

    // Compares with the bytes kept in files, so a test that alters a database by hand must put the
    // altered bytes there too.
    void expectUntouched() {
        for (const auto& [path, bytes] : files)
            EXPECT_EQ(dir.read(path.substr(dir.path().size())), bytes) << path;
    }

    RunRecorder view;
    VirtualClock clock;
    std::map<std::string, std::string> files;
    std::vector<Bytes> individuals;
    std::vector<Bytes> marriages;
    std::int32_t editorSaw = -1;
    std::int32_t reviewSaw = -1;
};

// The section a finished run appends to TOLMIR.RPT, for each kind of change. The database
// of writeDatabase lists Adams 1, Browne 2, Jones 3, Jons 4, Name 5, Smith 6; Browne is
// unused, and Name is the root, which stays.
// The local zone is UTC for one scope, so that the report's local time is known; the
// zone the tests were started with comes back after it.
class UtcZone {
  public:
    UtcZone() {
        const char* zone = std::getenv("TZ");
        had_ = zone != nullptr;
        if (had_) saved_ = zone;
        set("UTC0");
    }
    ~UtcZone() { set(had_ ? saved_.c_str() : nullptr); }
    UtcZone(const UtcZone&) = delete;
    UtcZone& operator=(const UtcZone&) = delete;

  private:
    static void set(const char* zone) {
#if defined(_WIN32)
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }

    bool had_ = false;
    std::string saved_;
};

TEST_F(NameRunTest, TheChangeReportTellsWhatTheRunDid) {
    using Act = std::function<Status(ListContext&)>;
    struct Case {
        const char* name;
        Act act;
        bool withoutRoot;  // SMITH, UNUSED, JONES, with no root name and SMITH, JONES used
        std::string body;  // the lines after "rules: first" and before "names:"
        std::string rest;  // "names:" to the end
    };
    const auto edit = [](std::int32_t position, const char* text) {
        return [=](ListContext& list) {
            NameAction outcome{};
            return editName(list, position, text, &outcome);
        };
    };
    const std::string written =
        "written: NAME2.DAT, INDIV2.DAT, MARR2.DAT, NAME2.OLD, INDIV2.OLD, MARR2.OLD";
    const std::vector<Case> cases = {
        {"merge", edit(4, "jones"), false,
         "merge: Jons -> Jones: 1 individual name field and 0 marriage name fields moved\n"
         "unused names dropped: 1\ndropped: Browne\n",
         "names: 6 before, 4 after\n" + written +
             ", TOLMIR.RPT\n"
             "counts: 1 change applied (1 merge, 0 respellings, 0 deletions), 1 unused name "
             "dropped, 4 names written\n"},
        {"respelling", edit(6, "Smyth"), false,
         "respell: Smith -> Smyth (not learnt by TOLMIR.DCT)\n"
         "unused names dropped: 1\ndropped: Browne\n",
         "names: 6 before, 5 after\n" + written +
             ", TOLMIR.RPT\n"
             "counts: 1 change applied (0 merges, 1 respelling, 0 deletions), 1 unused name "
             "dropped, 5 names written\n"},
        {"respelling the dictionary learns", edit(6, "SMITH"), false,
         "respell: Smith -> SMITH (learnt by TOLMIR.DCT)\n"
         "unused names dropped: 1\ndropped: Browne\n",
         "names: 6 before, 5 after\n" + written +
             ", TOLMIR.DCT, TOLMIR.RPT\n"
             "counts: 1 change applied (0 merges, 1 respelling, 0 deletions), 1 unused name "
             "dropped, 5 names written\n"},
        {"deletion",
         [](ListContext& list) {
             NameAction outcome{};
             return deleteName(list, 1, &outcome);
         },
         false,
         "delete: Adams: 1 individual name field and 1 marriage name field cleared\n"
         "unused names dropped: 1\ndropped: Browne\n",
         "names: 6 before, 4 after\n" + written +
             ", TOLMIR.RPT\n"
             "counts: 1 change applied (0 merges, 0 respellings, 1 deletion), 1 unused name "
             "dropped, 4 names written\n"},
        {"unused names only", [](ListContext&) { return Status::ok(); }, false,
         "unused names dropped: 1\ndropped: Browne\n",
         "names: 6 before, 5 after\n" + written +
             ", TOLMIR.RPT\n"
             "counts: 0 changes applied (0 merges, 0 respellings, 0 deletions), 1 unused name "
             "dropped, 5 names written\n"},
        {"root added", [](ListContext&) { return Status::ok(); }, true,
         "unused names dropped: 1\ndropped: Unused\nroot name added: Name\n",
         "names: 3 before, 3 after\n" + written +
             ", TOLMIR.RPT\n"
             "counts: 0 changes applied (0 merges, 0 respellings, 0 deletions), 1 unused name "
             "dropped, 3 names written\n"},
    };
    const UtcZone utc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : dir.names())
            ASSERT_TRUE(systemFileSystem().remove(dir.file(name)));
        if (c.withoutRoot) {
            dir.write("NAME2.DAT", nameFile({"SMITH", "UNUSED", "JONES"}));
            dir.write("INDIV2.DAT",
                      text(recordFile(individual, {recordWithNames(individual, {1, 3})})));
            dir.write("MARR2.DAT", text(recordFile(marriage, {})));
        } else {
            writeDatabase(dir.path());
        }
        NameRunHooks hooks;
        hooks.editor = [&](ListContext& list, int* answer) {
            *answer = 1;
            return c.act(list);
        };
        const NameRunResult result = run(hooks);
        ASSERT_EQ(result.end, RunEnd::finished) << result.status.message();
        const std::string section =
            "== tolmir run, 2026-03-14 09:26:53 +0000\nversion: " TOLMIR_VERSION "\ndirectory: " +
            dir.path() + "\nrules: first\n" + c.body + c.rest + "\n";
        EXPECT_EQ(dir.read("TOLMIR.RPT"), section);
        EXPECT_EQ(reportSection(result.report), section);
        EXPECT_EQ(result.reportPath, dir.file("TOLMIR.RPT"));
    }
}

TEST_F(NameRunTest, AWholeRunRewritesAndRotatesTheDatabase) {
    writeDatabase(dir.path());
    const NameRunResult result = run(editingHooks());
    ASSERT_EQ(result.end, RunEnd::finished) << result.status.message();
    EXPECT_TRUE(result.status.isOk());
    EXPECT_EQ(editorSaw, 2);
    EXPECT_EQ(reviewSaw, 2);
    EXPECT_EQ(result.namesWritten, 4);

    // New numbers: Name 1, Smith 2, Jones 3 (and Jons with it), Adams 4; Browne dropped.
    // Sorted Adams, Jones, Name, Smith: the root links Jones and, as the last entry's
    // parent, Smith; Jones links Adams.
    EXPECT_EQ(dir.read("NAME2.DAT"), nameHeader(4) + nameRecord(3, "Name", 2) +
                                         nameRecord(0, "Smith", 0) + nameRecord(4, "Jones", 0) +
                                         nameRecord(0, "Adams", 0));
    std::vector<Bytes> newIndividuals = {recordWithNames(individual, {2, 3}),
                                         recordWithNames(individual, {3, 4}), individuals[2],
                                         recordWithNames(individual, {0, 0, 2})};
    EXPECT_EQ(dir.read("INDIV2.DAT"), text(recordFile(individual, newIndividuals)));
    EXPECT_EQ(dir.read("MARR2.DAT"),
              text(recordFile(
                  marriage, {recordWithNames(marriage, {3}), recordWithNames(marriage, {2, 4})})));
    for (const char* name : {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD"})
        EXPECT_EQ(dir.read(name),
                  files[dir.file(std::string(name, std::string(name).size() - 3) + "DAT")]);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"INDIV2.DAT", "INDIV2.OLD", "MARR2.DAT", "MARR2.OLD",
                                        "NAME2.DAT", "NAME2.OLD", "TOLMIR.FPR", "TOLMIR.RPT"}));

    EXPECT_EQ(view.phases(),
              (std::vector<std::string>{
                  "Gathering information", "Search each individual and count the names",
                  "Search the marriages and count the names", "Alphabetizing the names",
                  "Re-ordering the names", "Establishing the new order of names",
                  "Establishing the new INDIV2.DAT", "Establishing the new MARR2.DAT",
                  "Clearing names no longer required", "Alphabetizing the names",
                  "Developing new left and right links", "Writing the new NAME2.DAT file"}));
    EXPECT_TRUE(view.has("progress 6/6"));
}

// Expanded memory that refuses to map a page, from the k-th mapping of the run on: every
// run either ends with the database as it was or is the clean run's result to the byte,
// never one made from entries the store did not give.
TEST_F(NameRunTest, AStoreThatFailsMidRunNeverBecomesTheDatabase) {
    writeDatabase(dir.path());
    const std::map<std::string, std::string> original = files;
    ASSERT_EQ(run(editingHooks()).end, RunEnd::finished);
    std::map<std::string, std::string> clean;
    for (const std::string& name : dir.names()) clean[name] = dir.read(name);
    std::map<RunEnd, int> ends;
    bool finished = false;
    // The first mapping fills the new table: refused, the table is made in conventional
    // memory instead, which refuses nothing.
    for (std::int32_t k = 2; !finished && k < 100000; ++k) {
        for (const std::string& name : dir.names())
            ASSERT_TRUE(systemFileSystem().remove(dir.file(name)));
        for (const auto& [path, bytes] : original) writeFile(path, bytes);
        failMappingsFrom(k);
        const NameRunResult result = run(editingHooks());
        failMappingsFrom(0);
        ++ends[result.end];
        finished = result.end == RunEnd::finished;
        if (finished) {
            ASSERT_TRUE(result.status) << k << ": " << result.status.message();
            // TOLMIR.RPT tells the time, which the virtual clock has moved on.
            for (const auto& [name, bytes] : clean) {
                if (name == "TOLMIR.RPT") continue;
                EXPECT_EQ(dir.read(name), bytes) << k << " " << name;
            }
            continue;
        }
        SCOPED_TRACE(k);
        expectUntouched();
        for (const std::string& name : dir.names())
            EXPECT_TRUE(name == "TOLMIR.DCT" || files.count(dir.file(name)) == 1) << name;
        // The refusal is what is told, not what it led to (a number out of range, ...).
        EXPECT_TRUE(result.end != RunEnd::failed ||
                    result.status.message().find("the table of names in memory failed") !=
                        std::string::npos)
            << result.status.message();
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(ends[RunEnd::failed], 0);  // some refusals met the table's entries
    EXPECT_GT(ends[RunEnd::sortFailed], 0);
}

// Even without changes the run rewrites the files, as unused names still have to go and numbers
// can shift; the .OLD file shows that it did.
TEST_F(NameRunTest, WithNoChangesTheReviewIsSkipped) {
    writeDatabase(dir.path());
    NameRunHooks hooks = quietHooks(1);
    bool reviewed = false;
    hooks.review = [&](ListContext&, int* answer) {
        reviewed = true;
        *answer = 1;
        return Status::ok();
    };
    EXPECT_EQ(run(hooks).end, RunEnd::finished);
    EXPECT_FALSE(reviewed);
    EXPECT_TRUE(dir.exists("NAME2.OLD"));
}

TEST_F(NameRunTest, QuittingChangesNoDatabaseFile) {
    writeDatabase(dir.path());
    NameRunHooks hooks = quietHooks(-1);
    // Two kinds of leftover are provoked: the deletion goes to the change list, and SMITH for the
    // already capitalised Smith at position 6 is a capitals-only edit, which goes to the
    // dictionary at once.
    hooks.editor = [](ListContext& list, int* answer) {
        NameAction outcome{};
        *answer = -1;
        Status s = deleteName(list, 1, &outcome);
        return s ? editName(list, 6, "SMITH", &outcome) : s;
    };
    EXPECT_EQ(run(hooks).end, RunEnd::stopped);
    expectUntouched();
    // The dictionary keeps the line the editor added; the change list is gone.
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "TOLMIR.DCT"}));
}

// By the time of the review two changes are recorded. Three entries in the directory mean that the
// change list was removed and no new file stayed behind.
TEST_F(NameRunTest, QuittingTheReviewChangesNoDatabaseFile) {
    writeDatabase(dir.path());
    NameRunHooks hooks = editingHooks();
    hooks.review = [](ListContext&, int* answer) {
        *answer = -1;
        return Status::ok();
    };
    EXPECT_EQ(run(hooks).end, RunEnd::stopped);
    expectUntouched();
    EXPECT_EQ(dir.names().size(), 3u);
}

// The lock is held until the end of the test, so the run meets it and must fail before the editor
// is called.
TEST_F(NameRunTest, ASecondRunOnALockedDirectoryIsRefused) {
    writeDatabase(dir.path());
    std::unique_ptr<DirectoryLock> held;
    ASSERT_TRUE(systemFileSystem().lockDirectory(dir.path(), &held));
    bool edited = false;
    NameRunHooks hooks = quietHooks(1);
    hooks.editor = [&](ListContext&, int* answer) {
        edited = true;
        *answer = 1;
        return Status::ok();
    };
    const NameRunResult result = run(hooks);
    EXPECT_EQ(result.end, RunEnd::failed);
    EXPECT_EQ(result.status.code(), Status::Code::refused);
    EXPECT_NE(result.status.message().find("in use"), std::string::npos);
    EXPECT_FALSE(edited);
    expectUntouched();
    EXPECT_EQ(dir.names().size(), 3u);
}

// Smith and Jones are both used and neither is the root. As no name is dropped, the run ends with
// rootAbsent and adds nothing.
TEST_F(NameRunTest, AnAbsentRootWithNothingToDropLeavesNothingWritten) {
    files[dir.file("NAME2.DAT")] = nameFile({"SMITH", "JONES"});
    files[dir.file("INDIV2.DAT")] =
        text(recordFile(individual, {recordWithNames(individual, {1, 2})}));
    files[dir.file("MARR2.DAT")] = text(recordFile(marriage, {}));
    for (const auto& [path, bytes] : files) writeFile(path, bytes);

    const NameRunResult result = run(quietHooks(1));
    EXPECT_EQ(result.end, RunEnd::rootAbsent) << result.status.message();
    expectUntouched();
    EXPECT_EQ(dir.names().size(), 3u);
    EXPECT_TRUE(view.has("message Root name verified not present."));
}

// No record refers to UNUSED. Its removal lets the root be added as number 1, which moves Smith
// from 1 to 2, while Jones keeps 3.
TEST_F(NameRunTest, AnAbsentRootIsAddedWhenANameWasDropped) {
    files[dir.file("NAME2.DAT")] = nameFile({"SMITH", "UNUSED", "JONES"});
    files[dir.file("INDIV2.DAT")] =
        text(recordFile(individual, {recordWithNames(individual, {1, 3})}));
    files[dir.file("MARR2.DAT")] = text(recordFile(marriage, {}));
    for (const auto& [path, bytes] : files) writeFile(path, bytes);

    ASSERT_EQ(run(quietHooks(1)).end, RunEnd::finished);
    // Smith 2, Jones 3, Name 1; sorted Jones, Name, Smith.
    EXPECT_EQ(dir.read("NAME2.DAT"), nameHeader(3) + nameRecord(3, "Name", 2) +
                                         nameRecord(0, "Smith", 0) + nameRecord(0, "Jones", 0));
}

TEST_F(NameRunTest, AnEmptyNameFileEndsAtTheAlphabetisingSort) {
    files[dir.file("NAME2.DAT")] = nameFile({});
    files[dir.file("INDIV2.DAT")] = text(recordFile(individual, {}));
    files[dir.file("MARR2.DAT")] = text(recordFile(marriage, {}));
    for (const auto& [path, bytes] : files) writeFile(path, bytes);

    EXPECT_EQ(run(quietHooks(1)).end, RunEnd::sortFailed);
    // The final five events are compared, whatever phases came before. They show the screen
    // cleared, the message given and a key awaited, in that order, before the run returns.
    const std::vector<std::string> tail(view.events.end() - 5, view.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"clear", "message Array bounds error.", "message ",
                                              "message Hit any key to continue.", "key"}));
    expectUntouched();
}

TEST_F(NameRunTest, AnOutputDirectoryIsTheOnlyPlaceWrittenTo) {
    writeDatabase(dir.path());
    const std::string out = dir.makeDirectory("out");
    const NameRunResult result = run(editingHooks(), out);
    ASSERT_EQ(result.end, RunEnd::finished) << result.status.message();
    expectUntouched();
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "out"}));
    // The header is the first 21 bytes; a count of four shows that the edits took effect in the
    // output directory too.
    EXPECT_EQ(dir.read("out/NAME2.DAT").substr(0, 21), nameHeader(4));
    EXPECT_TRUE(dir.exists("out/INDIV2.DAT"));
    EXPECT_TRUE(dir.exists("out/MARR2.DAT"));
    EXPECT_FALSE(dir.exists("out/CHANGES.LST"));
    EXPECT_FALSE(dir.exists("out/NAME2.OLD"));
}

TEST_F(NameRunTest, AShortRecordFileIsRefusedBeforeAnythingIsWritten) {
    writeDatabase(dir.path());
    // One byte less than whole records. The short bytes also replace those in files, otherwise
    // expectUntouched would compare with the complete file and fail.
    std::string shortFile = files[dir.file("INDIV2.DAT")];
    shortFile.resize(shortFile.size() - 1);
    files[dir.file("INDIV2.DAT")] = shortFile;
    writeFile(dir.file("INDIV2.DAT"), shortFile);
    const NameRunResult result = run(quietHooks(1));
    EXPECT_EQ(result.end, RunEnd::failed);
    EXPECT_NE(result.status.message().find("INDIV2.DAT"), std::string::npos);
    expectUntouched();
    EXPECT_EQ(dir.names().size(), 3u);
}

}  // namespace
}  // namespace tolmir

namespace tolmir {
namespace {

// The record files are written before the name file but synced after it, so that the
// disk takes them in while the names are rebuilt; every new file is synced after its
// last write and before the first rename, and a failed sync leaves only the old files.
TEST_F(NameRunTest, EveryNewFileIsSyncedBeforeAnythingIsRenamed) {
    writeDatabase(dir.path());
    testing::FaultFileSystem fs(systemFileSystem());
    fs.failAt(0);
    ASSERT_EQ(run(editingHooks(), "", &fs).end, RunEnd::finished);
    const std::vector<std::string> log = fs.operations();
    auto last = [&](const std::string& operation) {
        std::size_t at = log.size();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i] == operation) at = i;
        return at;
    };
    auto first = [&](const std::string& operation) {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i] == operation) return i;
        return log.size();
    };
    std::size_t firstRename = log.size();
    for (std::size_t i = log.size(); i-- > 0;)
        if (log[i].rfind("rename ", 0) == 0) firstRename = i;
    ASSERT_LT(firstRename, log.size());
    std::vector<long> syncs;
    for (const char* name : {"NAME2.NEW", "INDIV2.NEW", "MARR2.NEW"}) {
        SCOPED_TRACE(name);
        // The first sync is the writer's own; the replacement may check the file again.
        const std::size_t sync = first("sync " + dir.file(name));
        ASSERT_LT(sync, log.size());
        EXPECT_GT(sync, last("writeAt " + dir.file(name)));
        EXPECT_LT(sync, firstRename);
        syncs.push_back(static_cast<long>(sync) + 1);
    }
    EXPECT_GT(syncs[1], syncs[0]);
    EXPECT_GT(syncs[2], syncs[0]);

    // Every operation on a record file from its last write to the close after its sync:
    // closing it, opening it again, syncing and closing it; and the name file's sync.
    std::vector<long> failing = {syncs[0]};
    for (const char* name : {"INDIV2.NEW", "MARR2.NEW"}) {
        const std::size_t lastWrite = last("writeAt " + dir.file(name));
        const std::size_t closed = first("sync " + dir.file(name)) + 1;
        for (std::size_t i = lastWrite + 1; i <= closed && i < firstRename; ++i)
            if (log[i].size() > dir.file(name).size() &&
                log[i].compare(log[i].size() - dir.file(name).size(), std::string::npos,
                               dir.file(name)) == 0)
                failing.push_back(static_cast<long>(i) + 1);
    }
    EXPECT_GE(failing.size(), 7u) << ::testing::PrintToString(log);

    for (long k : failing) {
        SCOPED_TRACE(log[static_cast<std::size_t>(k - 1)]);
        for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"})
            writeFile(dir.file(name), files[dir.file(name)]);
        // The clean run before kept the originals as .OLD, with their record, and its report.
        for (const char* name :
             {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD", "TOLMIR.FPR", "TOLMIR.RPT"})
            systemFileSystem().remove(dir.file(name)).ignoreFailure();  // there or not
        fs.failAt(k);
        EXPECT_EQ(run(editingHooks(), "", &fs).end, RunEnd::failed);
        expectUntouched();
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT"}));
    }
}

}  // namespace
}  // namespace tolmir

namespace tolmir {
namespace {

// Fails the creation of the files of the names it is given, as a full disk fails it.
class RefusingCreation : public testing::ForwardingFileSystem {
  public:
    RefusingCreation(FileSystem& base, std::vector<std::string> names)
        : ForwardingFileSystem(base), names_(std::move(names)) {}

    Status create(const std::string& path, std::unique_ptr<File>* file,
                  const FileAccess& like = FileAccess()) override {
        for (const std::string& name : names_)
            if (path.size() > name.size() &&
                path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
                return Status::ioError("cannot create " + path + ": No space left on device");
        return ForwardingFileSystem::create(path, file, like);
    }

  private:
    std::vector<std::string> names_;
};

struct Ending {
    const char* label;
    bool rootAbsent;                   // the root name is added after a dropped name
    std::vector<std::string> refused;  // new files whose creation fails
    RunEnd end;
    const char* named;  // in the failure's message
    bool rewriteFails;  // nothing of the names is shown
};

// The record files are rewritten while the names are rebuilt on a second thread, the
// record files are counted on one and stored by another. With every thread refused the
// work is done in line, and each end of the run must be the same: its files, what it
// showed in its order, its failure. A failed rewrite ends the run alone, before anything
// of the names is shown, even when the name file failed too.
TEST_F(NameRunTest, EveryEndIsTheSameWhenNoThreadIsToBeHad) {
    const Ending endings[] = {
        {"finished", false, {}, RunEnd::finished, "", false},
        {"root added", true, {}, RunEnd::finished, "", false},
        {"rewrite fails", false, {"MARR2.NEW"}, RunEnd::failed, "MARR2.NEW", true},
        {"name file fails", true, {"NAME2.NEW"}, RunEnd::failed, "NAME2.NEW", false},
        {"both fail", false, {"INDIV2.NEW", "NAME2.NEW"}, RunEnd::failed, "INDIV2.NEW", true},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.label);
        struct Seen {
            RunEnd end;
            std::string message;
            std::vector<std::string> events;
            std::map<std::string, std::string> files;
        };
        std::vector<Seen> seen;
        for (bool refused : {false, true}) {
            for (const std::string& name : dir.names())
                ASSERT_TRUE(systemFileSystem().remove(dir.file(name)));
            files.clear();
            if (ending.rootAbsent) {
                files[dir.file("NAME2.DAT")] = nameFile({"SMITH", "UNUSED", "JONES"});
                files[dir.file("INDIV2.DAT")] =
                    text(recordFile(individual, {recordWithNames(individual, {1, 3})}));
                files[dir.file("MARR2.DAT")] = text(recordFile(marriage, {}));
                for (const auto& [path, bytes] : files) writeFile(path, bytes);
            } else {
                writeDatabase(dir.path());
            }
            view.events.clear();
            RefusingCreation fs(systemFileSystem(), ending.refused);
            std::optional<RefusedThreads> noThreads;
            if (refused) noThreads.emplace();
            const NameRunResult result =
                run(ending.rootAbsent ? quietHooks(1) : editingHooks(), "", &fs);
            Seen s{result.end, result.status.message(), view.events, {}};
            for (const std::string& name : dir.names()) s.files[name] = dir.read(name);
            seen.push_back(s);
        }
        const Seen& beside = seen[0];
        const Seen& inLine = seen[1];
        EXPECT_EQ(beside.end, ending.end) << beside.message;
        EXPECT_NE(beside.message.find(ending.named), std::string::npos) << beside.message;
        EXPECT_EQ(beside.end, inLine.end);
        EXPECT_EQ(beside.message, inLine.message);
        EXPECT_EQ(beside.events, inLine.events);
        EXPECT_EQ(beside.files, inLine.files);
        if (ending.end != RunEnd::finished) {
            expectUntouched();
            EXPECT_EQ(dir.names().size(), files.size());
        }
        if (ending.rewriteFails) {
            EXPECT_TRUE(beside.events.back().rfind("phase Establishing the new ", 0) == 0 ||
                        beside.events.back().rfind("scale", 0) == 0)
                << beside.events.back();
            EXPECT_EQ(std::count(beside.events.begin(), beside.events.end(),
                                 "phase Clearing names no longer required"),
                      0);
        }
        if (ending.rootAbsent) {
            EXPECT_NE(std::find(beside.events.begin(), beside.events.end(),
                                "message Root name verified not present."),
                      beside.events.end());
        }
    }
}

}  // namespace
}  // namespace tolmir
