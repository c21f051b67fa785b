// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_list_actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "record_files_fixture.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using Change = std::pair<std::int32_t, std::int32_t>;

// The list as the editor shows it, positions 1 to 6.
class NameListActionsTest : public testing::PipelineTest {
  protected:
    // counts has an unused element 0 so that it can be indexed by position: Adams 5, Baker 0, Name
    // 0, Smith 4, Smyth 2, Zorn 3. The numbers expected by the tests rest on these.
    void SetUp() override {
        PipelineTest::SetUp();
        table = makeTable({"Adams", "Baker", "Name", "Smith", "Smyth", "Zorn"});
        const std::int32_t counts[] = {0, 5, 0, 0, 4, 2, 3};
        for (std::int32_t i = 1; i <= 6; ++i) {
            NameEntry e = entry(table, i);
            e.usageCount = counts[i];
            table.put(i, e);
        }
        ASSERT_TRUE(openChangeList(data, &changes));
    }

    // Reads as many records as changeCount says, so a withdrawn record still appears, as a pair of
    // zeros.
    std::vector<Change> records() {
        std::vector<Change> out;
        for (std::int32_t r = 1; r <= changeCount; ++r) {
            ChangeRecord change;
            EXPECT_TRUE(changes.readChange(r, &change));
            const auto [s, q] = change;
            out.emplace_back(s, q);
        }
        return out;
    }

    NameAction remove(std::int32_t position) {
        NameAction outcome{};
        EXPECT_TRUE(deleteName(list, position, &outcome));
        return outcome;
    }

    NameAction edit(std::int32_t position, std::string_view text) {
        NameAction outcome{};
        EXPECT_TRUE(editName(list, position, text, &outcome));
        return outcome;
    }

    // Members are built in the order they are declared, and list is built from the others, so it
    // has to stay last. The operations change table and changeCount through list, and the tests
    // then read the members themselves.
    DataDirectory data{systemFileSystem(), dir.path()};
    NameTable table;
    ChangeList changes;
    std::int32_t changeCount = 0;
    ListContext list{table, cb, changes, changeCount, data};
};

// A slated name keeps its count with the sign turned, 5 becoming -5, which lets a withdrawal give
// it back.
TEST_F(NameListActionsTest, DeletingAUsedNameRecordsItAndSlatesIt) {
    EXPECT_EQ(remove(1), NameAction::deletionRecorded);
    EXPECT_EQ(records(), (std::vector<Change>{{1, 0}}));
    EXPECT_EQ(entry(table, 1).usageCount, -5);
    EXPECT_EQ(entry(table, 1).editMark, -1);
    // Then a second delete of it is refused and writes nothing.
    EXPECT_EQ(remove(1), NameAction::alreadySlated);
    EXPECT_EQ(changeCount, 1);
}

// With a count of 0 there is no sign to turn, so the mark of -1 is what shows this delete; nothing
// goes to the change list.
TEST_F(NameListActionsTest, DeletingAZeroCountNameOnlyMarksIt) {
    EXPECT_EQ(remove(2), NameAction::zeroCountReminder);
    EXPECT_EQ(changeCount, 0);
    EXPECT_EQ(entry(table, 2).editMark, -1);
    EXPECT_EQ(entry(table, 2).usageCount, 0);
}

// Counts of 0 and 7 are both tried because other names take different paths by count: Baker with 0
// gets a reminder, Adams with 5 gets a record.
TEST_F(NameListActionsTest, TheRootNameIsRefusedWhateverItsCount) {
    for (std::int32_t count : {0, 7}) {
        NameEntry root = entry(table, 3);
        root.usageCount = count;
        table.put(3, root);
        EXPECT_EQ(remove(3), NameAction::rootRefused) << count;
        EXPECT_EQ(edit(3, "Names"), NameAction::rootRefused) << count;
        EXPECT_EQ(checkEditable(table, 3), NameAction::rootRefused);
    }
    EXPECT_EQ(changeCount, 0);
    EXPECT_EQ(trimmedName(entry(table, 3)), "Name");
}

TEST_F(NameListActionsTest, DeletingAReplacedNameIsRefused) {
    EXPECT_EQ(edit(5, "smith"), NameAction::replacementRecorded);
    EXPECT_EQ(remove(5), NameAction::alreadySlated);
    EXPECT_EQ(changeCount, 1);
}

TEST_F(NameListActionsTest, EditOutcomes) {
    struct Case {
        const char* what;
        std::int32_t position;
        const char* text;
        NameAction outcome;
        const char* nameAfter;
        std::int16_t markAfter;
        std::vector<Change> records;
    };
    const std::vector<Case> cases = {
        {"empty text", 4, "", NameAction::nothingChanged, "Smith", 0, {}},
        {"blanks only", 4, "   ", NameAction::nothingChanged, "Smith", 0, {}},
        {"capitals only", 4, "SMITH", NameAction::caseChanged, "SMITH", 0, {}},
        {"a new spelling", 4, "Smithe", NameAction::respelled, "Smithe", 1, {}},
        // What the screen's line editor cannot give is refused, never cut.
        {"17 characters", 4, "Abcdefghijklmnopq", NameAction::textTooLong, "Smith", 0, {}},
        {"16 characters and blanks",
         4,
         "Abcdefghijklmnop   ",
         NameAction::respelled,
         "Abcdefghijklmnop",
         1,
         {}},
        {"an existing used name",
         5,
         "smith",
         NameAction::replacementRecorded,
         "Smyth",
         -1,
         {{5, 4}}},
        {"an existing name with count 0",
         5,
         "BAKER",
         NameAction::replacementRefused,
         "Smyth",
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        changeCount = 0;
        EXPECT_EQ(edit(c.position, c.text), c.outcome);
        EXPECT_EQ(trimmedName(entry(table, c.position)), c.nameAfter);
        EXPECT_EQ(entry(table, c.position).editMark, c.markAfter);
        EXPECT_EQ(records(), c.records);
        TearDown();
    }
}

// The dictionary gets one line per capitals-only edit, in the order of the edits. The blank after
// ZORN is dropped.
TEST_F(NameListActionsTest, CapitalsOnlyGoToTheDictionary) {
    EXPECT_EQ(edit(4, "SMITH"), NameAction::caseChanged);
    EXPECT_EQ(edit(6, "ZORN "), NameAction::caseChanged);
    EXPECT_EQ(dir.read("TOLMIR.DCT"), "SMITH\r\nZORN\r\n");
}

// MÜller (as MÜLLER becomes without accents) at 4, Mueller at 5: whether an edit to Müller
// changes only capitals, and which name replaces, depends on the accents rule.
TEST_F(NameListActionsTest, AccentedCapitalsCompareWithoutRegardToCaseWithAccentsOnly) {
    struct Case {
        CaseLetters letters;
        std::int32_t position;
        const char* text;
        NameAction outcome;
        std::vector<Change> records;
        const char* dictionary;
    };
    // Under the plain rule the bytes 81 and 9A are different letters, so both edits are new
    // spellings. With accents they are one letter in two cases: at 4 the edit changes capitals and
    // reaches the dictionary, at 5 it matches position 4 and records {5, 4}.
    const std::vector<Case> cases = {
        {CaseLetters::plain, 4, "M\x81LLER", NameAction::respelled, {}, ""},
        {CaseLetters::withAccents, 4, "M\x81LLER", NameAction::caseChanged, {}, "M\x81LLER\r\n"},
        {CaseLetters::plain, 5, "m\x81ller", NameAction::respelled, {}, ""},
        {CaseLetters::withAccents, 5, "m\x81ller", NameAction::replacementRecorded, {{5, 4}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.letters == CaseLetters::plain ? "" : " accents"));
        SetUp();
        changeCount = 0;
        for (auto [position, name] : {std::pair{4, "M\x9aller"}, std::pair{5, "Mueller"}}) {
            NameEntry e = entry(table, position);
            e.name = paddedName(name);
            table.put(position, e);
        }
        list.letters = c.letters;
        EXPECT_EQ(edit(c.position, c.text), c.outcome);
        EXPECT_EQ(records(), c.records);
        EXPECT_EQ(dir.read("TOLMIR.DCT"), c.dictionary);
        TearDown();
        // The line written by the second case would otherwise still be there in the third, which
        // expects none.
        std::remove(dir.file("TOLMIR.DCT").c_str());
    }
}

TEST_F(NameListActionsTest, ReplacementSlatesTheSubjectAndNamesTheMatch) {
    NameAction outcome{};
    std::int32_t match = 0;
    ASSERT_TRUE(editName(list, 5, "SMITH", &outcome, &match));
    EXPECT_EQ(outcome, NameAction::replacementRecorded);
    EXPECT_EQ(match, 4);
    EXPECT_EQ(entry(table, 5).usageCount, -2);
    // The replacement keeps its own state.
    EXPECT_EQ(entry(table, 4).usageCount, 4);
    EXPECT_EQ(entry(table, 4).editMark, 0);
}

// Slating bars a name from both sides: as the one being edited and as the match of another edit.
// The refused edit leaves Zorn unmarked.
TEST_F(NameListActionsTest, ASlatedNameCanNeitherBeEditedNorServeAsReplacement) {
    EXPECT_EQ(remove(1), NameAction::deletionRecorded);
    EXPECT_EQ(edit(1, "Adamson"), NameAction::slatedSignal);
    EXPECT_EQ(checkEditable(table, 1), NameAction::slatedSignal);
    EXPECT_EQ(edit(6, "adams"), NameAction::replacementRefused);
    EXPECT_EQ(changeCount, 1);
    EXPECT_EQ(entry(table, 6).editMark, 0);
}

TEST_F(NameListActionsTest, ARespelledNameCanStillBeDeleted) {
    EXPECT_EQ(edit(4, "Smithe"), NameAction::respelled);
    EXPECT_EQ(remove(4), NameAction::deletionRecorded);
    EXPECT_EQ(records(), (std::vector<Change>{{4, 0}}));
}

// A withdrawal goes by record number, not by list position. The record is overwritten with zeros
// but stays counted, and a second try must not turn the sign of the usage count again.
TEST_F(NameListActionsTest, WithdrawingTwiceChangesNothingTheSecondTime) {
    EXPECT_EQ(remove(1), NameAction::deletionRecorded);
    Withdrawal outcome{};
    ASSERT_TRUE(withdrawChange(list, 1, &outcome));
    EXPECT_EQ(outcome, Withdrawal::withdrawn);
    EXPECT_EQ(entry(table, 1).usageCount, 5);
    EXPECT_EQ(records(), (std::vector<Change>{{0, 0}}));

    ASSERT_TRUE(withdrawChange(list, 1, &outcome));
    EXPECT_EQ(outcome, Withdrawal::alreadyWithdrawn);
    EXPECT_EQ(entry(table, 1).usageCount, 5);
    EXPECT_EQ(changeCount, 1);
}

// The list runs from 1 to 6, so 7 and 0 are the nearest positions outside it. Record 1 is out of
// range as well while changeCount is 0.
TEST_F(NameListActionsTest, PositionsOutsideTheListAreRefused) {
    NameAction outcome{};
    EXPECT_FALSE(deleteName(list, 7, &outcome));
    EXPECT_FALSE(editName(list, 0, "X", &outcome));
    Withdrawal withdrawal{};
    EXPECT_FALSE(withdrawChange(list, 1, &withdrawal));
}

}  // namespace
}  // namespace tolmir
