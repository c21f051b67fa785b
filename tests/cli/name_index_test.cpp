// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/data_directory.h"
#include "pipeline/name_list_actions.h"
#include "support/array_store.h"
#include "support/memory_emulation.h"
#include "testing/store_test.h"
#include "testing/temp_dir.h"

namespace tolmir::cli {
namespace {

// Names that differ only in case, several times over, next to names that match nothing,
// with counts that make some of them unusable as replacements.
const char* const listNames[] = {"ADAMS", "adams", "Baker", "BAKER", "Name", "smith",
                                 "SMITH", "Smith", "Smyth", "Zorn",  "zorn", "Zorn-Adams"};
const std::int32_t listCounts[] = {0, 3, 4, 0, 0, 2, 5, 1, 6, 2, 7, 1};

// One list with its own change list: the editor's actions on it find their matches
// either by the table's linear search or through a NameIndex kept up to date.
struct List {
    explicit List(ControlBlock& cb,
                  std::vector<std::string> names = {std::begin(listNames), std::end(listNames)},
                  std::vector<std::int32_t> counts = {std::begin(listCounts), std::end(listCounts)},
                  CaseLetters caseLetters = CaseLetters::plain)
        : cb_(cb), size(static_cast<std::int32_t>(names.size())), letters(caseLetters) {
        std::vector<std::string> failure;
        EXPECT_TRUE(NameTable::create(cb, size, &table, &failure));
        for (std::int32_t i = 1; i <= size; ++i) {
            NameEntry e;
            e.name = paddedName(names[i - 1]);
            e.usageCount = counts[i - 1];
            e.oldNumber = i;
            table.put(i, e);
        }
        EXPECT_TRUE(openChangeList(data, &changes));
    }
    ~List() { EXPECT_TRUE(changes.close()); }

    struct Outcome {
        NameAction action{};
        std::int32_t match = 0;
        bool operator==(const Outcome&) const = default;
    };

    Outcome edit(std::int32_t position, const std::string& text, NameIndex* index) {
        ListContext list{table, cb_, changes, changeCount, data, letters};
        Outcome out;
        if (index == nullptr) {
            EXPECT_TRUE(editName(list, position, text, &out.action, &out.match));
        } else {
            const NameFinder find = [index](const std::array<std::uint8_t, 16>& name) {
                return index->find(name);
            };
            EXPECT_TRUE(editName(list, position, text, find, &out.action, &out.match));
            index->refresh(table, position);
        }
        return out;
    }

    std::string contents() const {
        std::string out;
        for (std::int32_t i = 1; i <= size; ++i) {
            NameEntry e;
            table.get(i, &e);
            out += trimmedName(e) + ":" + std::to_string(e.usageCount) + ":" +
                   std::to_string(e.editMark) + " ";
        }
        return out;
    }

    ControlBlock& cb_;
    std::int32_t size;
    CaseLetters letters;
    testing::TempDir dir;
    DataDirectory data{systemFileSystem(), dir.path()};
    NameTable table;
    ChangeList changes;
    std::int32_t changeCount = 0;
};

class NameIndexTest : public testing::StoreTest {
  protected:
    ControlBlock cb;
};

TEST_F(NameIndexTest, EditFindsTheSameMatchAsTheLinearSearch) {
    struct Step {
        std::int32_t position;
        const char* text;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::int32_t lastMatch;  // as the linear search answers it
    } cases[] = {
        {"the first of three names equal but for case", {{9, "SMITH"}}, 6},
        {"a match with count 0 before a used one", {{10, "adams"}}, 1},
        {"a match at a position after the edited one", {{2, "ZORN"}}, 10},
        {"no match: respelled in place", {{9, "Smithers"}}, 0},
        {"a respelled name is found under its new spelling", {{9, "Smithers"}, {1, "SMITHERS"}}, 9},
        {"a respelled name is no longer found under its old one",
         {{6, "Smithson"}, {12, "smith"}, {11, "Smith"}},
         7},
        {"an earlier name respelled away", {{1, "Aaron"}, {9, "ADAMS"}, {12, "aaron"}}, 1},
        {"the first of equal names was slated", {{6, "Smyth"}, {12, "SMITH"}}, 6},
        {"a case-only change keeps the name where it was", {{7, "smith"}, {9, "Smith"}}, 6},
        {"a name respelled away and back",
         {{12, "Zed"}, {12, "Zorn-Adams"}, {9, "zorn-adams"}},
         12},
        {"the root", {{5, "Baker"}, {9, "Name"}}, 5},
        {"cut to 16 characters, trailing blanks", {{9, "Zorn-Adams      X"}, {1, "Zorn   "}}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        List linear(cb);
        List indexed(cb);
        NameIndex index(indexed.table);
        List::Outcome expected;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::to_string(step.position) + " to " + step.text);
            expected = linear.edit(step.position, step.text, nullptr);
            const List::Outcome got = indexed.edit(step.position, step.text, &index);
            EXPECT_EQ(got.action, expected.action);
            EXPECT_EQ(got.match, expected.match);
            EXPECT_EQ(indexed.contents(), linear.contents());
            EXPECT_EQ(indexed.changeCount, linear.changeCount);
        }
        EXPECT_EQ(expected.match, c.lastMatch);
        releaseArray(linear.table.handle());
        releaseArray(indexed.table.handle());
    }
}

// With accents, ü and Ü (and the other pairs) are one letter to the index as to the
// editor's own search; í, whose capital the code page lacks, stays apart from I.
TEST_F(NameIndexTest, AccentedCapitalsAreFoundAsTheAccentsRuleSays) {
    const std::vector<std::string> names = {
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): split to end the hex escape
        "Garci\xa1"
        "a",
        "GARC\xa1"
        "A",
        "M\x9aLLER",
        "Mueller",
        "m\x81ller",
        "Name",
        "\x8fSTR\x99M",
        "\x86str\x94m"};
    const std::vector<std::int32_t> counts = {1, 2, 3, 4, 5, 0, 6, 7};
    const struct {
        const char* what;
        std::int32_t position;
        const char* text;
        std::int32_t plainMatch, accentsMatch;
    } cases[] = {
        {"Müller finds MÜLLER with accents", 4, "M\x81ller", 5, 3},
        {"Åström finds ÅSTRÖM with accents", 4, "\x8fstr\x94m", 0, 7},
        {"í is no I", 4, "GARCIA", 0, 0},
        {"í is itself", 4,
         "garc\xa1"
         "a",
         2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (CaseLetters letters : {CaseLetters::plain, CaseLetters::withAccents}) {
            List linear(cb, names, counts, letters);
            List indexed(cb, names, counts, letters);
            NameIndex index(indexed.table, letters);
            const List::Outcome expected = linear.edit(c.position, c.text, nullptr);
            const List::Outcome got = indexed.edit(c.position, c.text, &index);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(indexed.contents(), linear.contents());
            EXPECT_EQ(expected.match,
                      letters == CaseLetters::plain ? c.plainMatch : c.accentsMatch);
            releaseArray(linear.table.handle());
            releaseArray(indexed.table.handle());
        }
    }
}

// The index sorts a table that the sort by name left in order by merging, and any other
// by sorting it whole: either way each name is found at the first position that holds
// it, also for names with the bytes that fold one way for the sort and the other way for
// the index (those between Z and a and, with accents, the small accented letters).
TEST_F(NameIndexTest, EveryNameIsFoundFirstWhateverTheTableOrder) {
    const std::string pieces[] = {
        "ab", "AB", "a_", "A[", "`a", "Z", "z^", "\x81", "\x9a",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): split to end the hex escape
        "\x84"
        "a",
        "b", "]"};
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        const unsigned k = static_cast<unsigned>(i) * 2654435761u;
        names.push_back(pieces[k % 12] + pieces[(k >> 8) % 12] + pieces[(k >> 16) % 12]);
    }
    for (bool alphabetised : {true, false}) {
        for (CaseLetters letters : {CaseLetters::plain, CaseLetters::withAccents}) {
            SCOPED_TRACE(std::string(alphabetised ? "alphabetised" : "as made") +
                         (letters == CaseLetters::plain ? ", plain" : ", with accents"));
            NameTable table;
            std::vector<std::string> failure;
            ASSERT_TRUE(
                NameTable::create(cb, static_cast<std::int32_t>(names.size()), &table, &failure));
            for (std::size_t i = 0; i < names.size(); ++i) {
                NameEntry e;
                e.name = paddedName(names[i]);
                table.put(static_cast<std::int32_t>(i + 1), e);
            }
            if (alphabetised) {
                ASSERT_EQ(table.sortByName(cb, 1, table.nameCount()), 0);
            }
            NameIndex index(table, letters);
            std::vector<std::array<std::uint8_t, 16>> folded(names.size() + 1);
            for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
                NameEntry e;
                table.get(i, &e);
                for (std::size_t b = 0; b < 16; ++b)
                    folded[std::size_t(i)][b] = std::uint8_t(capitalOf(char(e.name[b]), letters));
            }
            for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
                NameEntry e;
                table.get(i, &e);
                std::int32_t first = 1;
                while (folded[std::size_t(first)] != folded[std::size_t(i)]) ++first;
                ASSERT_EQ(index.find(e.name), first) << trimmedName(e);
            }
            EXPECT_EQ(index.find(std::string("no such name")), 0);
            releaseArray(table.handle());
        }
    }
}

}  // namespace
}  // namespace tolmir::cli
