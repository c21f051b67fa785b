// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/renumbering.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/change_list.h"
#include "pipeline/sort_failure.h"
#include "record_files_fixture.h"
#include "recording_run_view.h"
#include "support/array_store.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using testing::RecordingRunView;

// One name in load order: its text and usageCount; marked names carry editMark -1.
struct Name {
    const char* text;
    std::int32_t count;
    bool marked = false;
};

// A change in old numbers, as resolveChangePositions leaves it.
using Change = std::pair<std::int32_t, std::int32_t>;

struct NumberingCase {
    const char* what;
    std::vector<Name> names;
    std::vector<Change> changes;
    std::vector<std::int32_t> newNumbers;
};

class RenumberingTest : public testing::PipelineTest {
  protected:
    NameTable tableOf(const std::vector<Name>& names) {
        std::vector<std::string> texts;
        for (const Name& n : names) texts.emplace_back(n.text);
        NameTable table = makeTable(texts);
        for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
            NameEntry e = entry(table, i);
            const Name& n = names[static_cast<std::size_t>(i - 1)];
            // A marked name holds its count negated beside the editMark, so {"Jons", 2, true} goes
            // in with usageCount -2. Negating a count of 0 leaves 0, so for such a name the
            // editMark alone tells that it is marked.
            e.usageCount = n.marked ? -n.count : n.count;
            e.editMark = n.marked ? -1 : 0;
            table.put(i, e);
        }
        return table;
    }

    // Opens the list even when there are no changes, because applyChanges is handed it in any
    // case. A failed ASSERT here leaves this helper but not the test that called it.
    void writeChanges(const std::vector<Change>& changes) {
        ASSERT_TRUE(openChangeList(data, &list));
        for (std::size_t r = 0; r < changes.size(); ++r)
            ASSERT_TRUE(list.writeChange(static_cast<std::int32_t>(r + 1),
                                         {changes[r].first, changes[r].second}));
    }

    std::vector<std::int32_t> newNumbers(const NameTable& table) const {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 1; i <= table.nameCount(); ++i)
            out.push_back(entry(table, i).newNumber);
        return out;
    }

    // Rooted in the base fixture's directory, which is built before this member and outlives it.
    DataDirectory data{systemFileSystem(), dir.path()};
    ChangeList list;
    RecordingRunView view;
};

TEST_F(RenumberingTest, NumbersFollowCountsMarksAndChanges) {
    // In the Jons case the root gets 1 and Smith 2; the marked Jons uses up no number, so Jones
    // gets 3, and the change {3, 4} then gives Jons that same 3. Both chain cases must end alike,
    // so the outcome may not depend on whether {2, 3} or {3, 4} was recorded first.
    const std::vector<NumberingCase> cases = {
        {"no changes: used names from 2, unused root 1, unused names 0",
         {{"NAME", 0}, {"Adams", 3}, {"Baker", 0}, {"Clark", 1}},
         {},
         {1, 2, 0, 3}},
        {"Jons replaced by Jones takes Jones's number",
         {{"NAME", 0}, {"Smith", 4}, {"Jons", 2, true}, {"Jones", 5}, {"Browne", 0}},
         {{3, 4}},
         {1, 2, 3, 3, 0}},
        {"a used root name is still 1", {{"Adams", 2}, {"Name", 7}, {"Baker", 1}}, {}, {2, 1, 3}},
        {"the root name recognised with trailing blanks and any capitals",
         {{"Adams", 2}, {"nAmE   ", 0}},
         {},
         {2, 1}},
        {"a deleted used name gets 0",
         {{"NAME", 0}, {"Adams", 3, true}, {"Baker", 2}},
         {{2, 0}},
         {1, 0, 2}},
        {"a withdrawn change leaves its name numbered as used",
         {{"NAME", 0}, {"Adams", 3}, {"Baker", 2}},
         {{0, 0}},
         {1, 2, 3}},
        {"a chain A by B, then B by C: A takes C's number",
         {{"NAME", 0}, {"Ab", 1, true}, {"Bc", 1, true}, {"Cd", 1}},
         {{2, 3}, {3, 4}},
         {1, 2, 2, 2}},
        {"a chain recorded the other way round gives the same",
         {{"NAME", 0}, {"Ab", 1, true}, {"Bc", 1, true}, {"Cd", 1}},
         {{3, 4}, {2, 3}},
         {1, 2, 2, 2}},
        {"a chain that ends in a deletion gives 0",
         {{"NAME", 0}, {"Ab", 1, true}, {"Bc", 1, true}, {"Cd", 4}},
         {{2, 3}, {3, 0}},
         {1, 0, 0, 2}},
        {"a change of the root name is ignored: the root keeps 1",
         {{"NAME", 0}, {"Adams", 3}},
         {{1, 2}},
         {1, 2}},
        {"a zero-count name marked without a record gets 0",
         {{"NAME", 0}, {"Adams", 0, true}, {"Baker", 1}},
         {},
         {1, 0, 2}},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.what);
        NameTable table = tableOf(c.names);
        writeChanges(c.changes);
        // The numbers must stand before the changes are applied, since a replaced name takes over
        // the number of its replacement.
        assignNewNumbers(table, view);
        ASSERT_TRUE(applyChanges(table, list, static_cast<std::int32_t>(c.changes.size())));
        EXPECT_EQ(newNumbers(table), c.newNumbers);
        // applyChanges closes the list itself, and the next case opens it again through
        // writeChanges.
        EXPECT_FALSE(list.isOpen());
        releaseArray(table.handle());
    }
}

TEST_F(RenumberingTest, UnusedRootGetsACountOfOne) {
    NameTable table = tableOf({{"Adams", 2}, {"Name", 0}});
    assignNewNumbers(table, view);
    // The root keeps number 1 even when no record uses it, so its count is raised from 0 to 1 and
    // it no longer looks unused.
    EXPECT_EQ(entry(table, 2).usageCount, 1);
    EXPECT_EQ(view.events, (std::vector<std::string>{"phase Establishing the new order of names"}));
}

TEST_F(RenumberingTest, ResolvingTurnsPositionsIntoOldNumbers) {
    // Given an alphabetical table whose entries came from other old numbers.
    NameTable table = tableOf({{"Adams", 1}, {"Baker", 1}, {"Clark", 1}});
    // The first element is filler, so that the index equals the table position.
    const std::int32_t olds[] = {0, 30, 10, 20};
    for (std::int32_t i = 1; i <= 3; ++i) {
        NameEntry e = entry(table, i);
        e.oldNumber = olds[i];
        table.put(i, e);
    }
    // Position 3 holds old number 20 and position 1 holds 30, so {3, 1} becomes {20, 30}. A 0 is
    // no position and stays as it is, which keeps the deletion {2, 0} a deletion: {10, 0}.
    writeChanges({{3, 1}, {0, 0}, {2, 0}});
    ASSERT_TRUE(resolveChangePositions(table, list, 3));

    const std::vector<Change> expected = {{20, 30}, {0, 0}, {10, 0}};
    for (std::int32_t r = 1; r <= 3; ++r) {
        // Starts at -1 so that a record which was never filled in can't pass for the expected {0,
        // 0}.
        ChangeRecord change{-1, -1};
        ASSERT_TRUE(list.readChange(r, &change));
        const auto [s, q] = change;
        EXPECT_EQ(Change(s, q), expected[static_cast<std::size_t>(r - 1)]) << "record " << r;
    }
}

TEST_F(RenumberingTest, ResolvingRefusesAPositionBeyondTheTable) {
    NameTable table = tableOf({{"Adams", 1}});
    writeChanges({{2, 0}});
    // Position 2 in a table of one name has no entry to take an old number from, so the call
    // answers badData.
    EXPECT_EQ(resolveChangePositions(table, list, 1).code(), Status::Code::badData);
}

TEST_F(RenumberingTest, ReorderingPutsEveryEntryAtItsOldNumber) {
    NameTable table = tableOf({{"Adams", 1}, {"Baker", 1}, {"Clark", 1}, {"Dunn", 1}});
    // Adams came from 3, Baker from 1, Clark from 4 and Dunn from 2, so the load order is Baker,
    // Dunn, Adams, Clark.
    const std::int32_t olds[] = {0, 3, 1, 4, 2};
    for (std::int32_t i = 1; i <= 4; ++i) {
        NameEntry e = entry(table, i);
        e.oldNumber = olds[i];
        table.put(i, e);
    }
    EXPECT_EQ(restoreLoadOrder(cb, table, view), 0);
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(entry(table, i).oldNumber, i);
    EXPECT_EQ(trimmedName(entry(table, 1)), "Baker");
    EXPECT_EQ(view.events, (std::vector<std::string>{"phase Re-ordering the names"}));
}

TEST_F(RenumberingTest, ReorderingAnEmptyTableAnswersTheBoundsError) {
    NameTable table = tableOf({});
    const std::int16_t code = restoreLoadOrder(cb, table, view);
    // An empty table is not taken as already sorted; the caller gets an error code and has to be
    // ready to show its text.
    EXPECT_EQ(code, -4);
    EXPECT_EQ(sortFailureLines(code),
              (std::vector<std::string>{"Array bounds error.", "", "Hit any key to continue."}));
}

TEST(SortFailureText, NamesEveryCode) {
    // -99 has no text of its own and shares that of -5, so an unknown code still yields a message.
    const std::pair<std::int16_t, const char*> cases[] = {
        {-1, "Array unsuitable for sorting."},     {-2, "Not enough memory."},
        {-3, "Insufficient workspace allocated."}, {-4, "Array bounds error."},
        {-5, "Unidentified error in sorting."},    {-99, "Unidentified error in sorting."},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(sortFailureText(code), text) << code;
}

}  // namespace
}  // namespace tolmir
