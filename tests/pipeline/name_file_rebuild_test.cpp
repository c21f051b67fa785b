// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_file_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "record_files_fixture.h"
#include "recording_run_view.h"
#include "support/array_store.h"
#include "util/crc32.h"
#include "util/file_system.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

using testing::RecordingRunView;

struct Links {
    std::int32_t left;
    std::int32_t right;
    bool operator==(const Links&) const = default;
};

class RebuildTest : public testing::PipelineTest {
  protected:
    // Names already in final order, numbered as renumbering numbers them: the root 1,
    // the others 2, 3, ... in order.
    static KeptNames sortedNames(const std::vector<std::string>& texts, std::int32_t* root) {
        KeptNames kept = keptNames(texts);
        std::int32_t next = 2;
        for (std::int32_t i = 1; i <= keptCount(kept); ++i) {
            if (trimmed(kept[i]) == "Name") {
                kept[i].newNumber = 1;
                *root = i;
            } else {
                kept[i].newNumber = next++;
            }
        }
        return kept;
    }

    // The names at positions 1 to n, numbered 1 to n in their order.
    static KeptNames keptNames(const std::vector<std::string>& texts) {
        KeptNames kept(1);
        for (const std::string& text : texts) {
            KeptName name;
            name.name = paddedName(text);
            name.newNumber = keptCount(kept) + 1;
            kept.push_back(name);
        }
        return kept;
    }

    static std::string trimmed(const KeptName& name) {
        NameEntry e;
        e.name = name.name;
        return trimmedName(e);
    }

    static std::vector<Links> linksByPosition(const KeptNames& kept) {
        std::vector<Links> out;
        for (std::int32_t i = 1; i <= keptCount(kept); ++i)
            out.push_back({kept[i].leftLink, kept[i].rightLink});
        return out;
    }

    static std::vector<std::string> names(const KeptNames& kept) {
        std::vector<std::string> out;
        for (std::int32_t i = 1; i <= keptCount(kept); ++i) out.push_back(trimmed(kept[i]));
        return out;
    }

    RecordingRunView view;
};

std::string folded(const std::string& name) {
    std::string padded = name;
    padded.resize(16, ' ');
    return capitals(padded);
}

// The gapped insertion sort as it is described, one swap at a time, for comparison.
void referenceSort(std::vector<std::string>& v) {
    const auto n = static_cast<std::int32_t>(v.size());
    for (std::int32_t gap = n / 2; gap > 0; gap /= 2) {
        for (std::int32_t i = gap; i <= n - 1; ++i) {
            for (std::int32_t j = i - gap + 1; j >= 1; j -= gap) {
                std::string& a = v[static_cast<std::size_t>(j - 1)];
                std::string& b = v[static_cast<std::size_t>(j + gap - 1)];
                if (folded(a) <= folded(b)) break;
                std::swap(a, b);
            }
        }
    }
}

TEST_F(RebuildTest, DroppingKeepsUsedNamesInOldNumberOrder) {
    NameTable table = makeTable({"Adams", "Baker", "Name", "Clark", "Dunn", "Evans"});
    const std::int32_t counts[] = {0, 2, 0, 1, -3, 0, 5};
    for (std::int32_t i = 1; i <= 6; ++i) {
        NameEntry e = entry(table, i);
        e.usageCount = counts[i];
        table.put(i, e);
    }
    KeptNames kept;
    EXPECT_EQ(dropUnusedNames(table, &kept, view), 3);
    EXPECT_EQ(names(kept), (std::vector<std::string>{"Adams", "Name", "Evans"}));
    EXPECT_EQ(view.events, (std::vector<std::string>{"phase Clearing names no longer required"}));
}

TEST_F(RebuildTest, EqualNamesEndInTheOrderTheGappedSortLeaves) {
    // B and B' differ only in capitals: gap 2 swaps B and A, gap 1 leaves the pair alone.
    KeptNames kept = keptNames({"Brown", "BROWN", "Adams", "Clark"});
    sortNamesFinal(kept, view);
    EXPECT_EQ(names(kept), (std::vector<std::string>{"Adams", "BROWN", "Brown", "Clark"}));
    EXPECT_EQ(view.events, (std::vector<std::string>{"phase Alphabetizing the names", "scale",
                                                     "progress 1/2", "progress 2/2"}));
}

TEST_F(RebuildTest, SortGivesExactlyTheGappedInsertionSortsOrder) {
    // Many names equal but for their capitals, so that any difference in how equal names
    // end up shows.
    std::mt19937 random(7);
    const char* spellings[] = {"Lee", "LEE", "lee", "Li", "LI", "Low", "low", "Ng", "NG"};
    for (std::int32_t n : {2, 3, 5, 8, 13, 64, 100, 257, 1000, 2049, 4096}) {
        std::vector<std::string> input;
        for (std::int32_t i = 0; i < n; ++i) input.push_back(spellings[random() % 9]);
        std::vector<std::string> expected = input;
        referenceSort(expected);
        KeptNames kept = keptNames(input);
        sortNamesFinal(kept, view);
        EXPECT_EQ(names(kept), expected) << "n = " << n;
    }
}

TEST_F(RebuildTest, LongNamesDifferingLateSortAsTheGappedSortDoes) {
    // Names of 7 to 16 characters that share their start and differ, if at all, from the
    // seventh character on, in capitals only or in bytes below and above the letters: every
    // byte of the name takes part in telling names apart.
    std::mt19937 random(5);
    const std::string tails = "aAbB z\x01\x7f\x80\xff[`{";
    for (std::int32_t n : {300, 3001}) {
        std::vector<std::string> input;
        for (std::int32_t i = 0; i < n; ++i) {
            std::string name = "Worthi";
            const std::size_t length = 7 + random() % 10;
            while (name.size() < length)
                name += tails[random() % 4 == 0 ? random() % tails.size() : 0];
            input.push_back(name);
        }
        std::vector<std::string> expected = input;
        referenceSort(expected);
        for (std::string& name : expected) name.erase(name.find_last_not_of(' ') + 1);
        KeptNames kept = keptNames(input);
        sortNamesFinal(kept, view);
        EXPECT_EQ(names(kept), expected) << "n = " << n;
    }
}

TEST_F(RebuildTest, InputThatTheHalvingGapsLeaveForTheLastPassSortsTheSame) {
    // Higher names at every even position and lower ones at every odd one: passes with
    // an even gap never bring the two together, so the last pass has over a hundred
    // thousand moves to make; names equal but for capitals show any change of order.
    std::mt19937 random(3);
    const char* high[] = {"Young", "YOUNG", "young", "Zorn", "ZORN"};
    const char* low[] = {"Abel", "ABEL", "abel", "Baker", "baker"};
    const std::int32_t n = 1024;
    std::vector<std::string> input;
    for (std::int32_t i = 0; i < n; ++i) input.push_back((i % 2 == 0 ? high : low)[random() % 5]);
    std::vector<std::string> expected = input;
    referenceSort(expected);
    KeptNames kept = keptNames(input);
    sortNamesFinal(kept, view);
    EXPECT_EQ(names(kept), expected);
}

TEST_F(RebuildTest, DistinctNamesAndASingleEqualPairSortAsTheGappedSortDoes) {
    // No two names equal, and then one pair equal but for capitals, placed apart.
    std::mt19937 random(11);
    for (std::int32_t n : {2, 3, 7, 100, 1000}) {
        std::set<std::string> seen;
        std::vector<std::string> input;
        while (std::int32_t(input.size()) < n) {
            std::string name;
            for (int k = 0; k < 5; ++k) name += "abcXYZ[_`{"[random() % 10];
            if (!seen.insert(folded(name)).second) continue;
            input.push_back(name);
        }
        for (bool withPair : {false, true}) {
            SCOPED_TRACE("n = " + std::to_string(n) + (withPair ? ", one equal pair" : ""));
            std::vector<std::string> names = input;
            if (withPair) names[std::size_t(n - 1)] = capitals(names[0]) + "x";
            if (withPair) names[0] += "X";
            std::vector<std::string> expected = names;
            referenceSort(expected);
            KeptNames kept = keptNames(names);
            sortNamesFinal(kept, view);
            EXPECT_EQ(this->names(kept), expected);
        }
    }
}

TEST_F(RebuildTest, LinksForSmallTrees) {
    struct Case {
        std::vector<std::string> names;
        std::vector<Links> links;  // by position
    };
    const std::vector<Case> cases = {
        {{"Name"}, {{0, 0}}},
        {{"Name", "Smith"}, {{0, 2}, {0, 0}}},
        {{"Adams", "Name"}, {{0, 0}, {2, 0}}},
        {{"Adams", "Name", "Smith"}, {{0, 0}, {2, 3}, {0, 0}}},
        // Numbers: Ab 2, Bc 3, Cd 4, Name 1, Pq 5, Rs 6, Tu 7.
        {{"Ab", "Bc", "Cd", "Name", "Pq", "Rs", "Tu"},
         {{0, 0}, {2, 4}, {0, 0}, {3, 5}, {0, 6}, {0, 7}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        std::int32_t root = 0;
        KeptNames kept = sortedNames(c.names, &root);
        linkNames(kept, root);
        EXPECT_EQ(linksByPosition(kept), c.links);
    }
}

TEST_F(RebuildTest, EveryNameIsReachedOnceInSortedOrderForEverySizeAndRoot) {
    for (std::int32_t n = 1; n <= 40; ++n) {
        for (std::int32_t r = 1; r <= n; ++r) {
            std::vector<std::string> texts;
            for (std::int32_t i = 1; i <= n; ++i)
                texts.push_back(i == r
                                    ? "Name"
                                    : "N" + std::string(1, static_cast<char>(i < r ? 'A' : 'B')) +
                                          std::to_string(100 + i));
            std::int32_t root = 0;
            KeptNames kept = sortedNames(texts, &root);
            linkNames(kept, root);

            // The walk goes by new numbers, as a reader of the file does.
            std::vector<std::int32_t> positionOf(static_cast<std::size_t>(n) + 1);
            for (std::int32_t i = 1; i <= n; ++i) positionOf[kept[i].newNumber] = i;
            std::vector<std::int32_t> inOrder;
            std::function<void(std::int32_t, int)> walk = [&](std::int32_t number, int depth) {
                if (number == 0 || depth > n) return;
                const KeptName& e = kept[positionOf[number]];
                walk(e.leftLink, depth + 1);
                inOrder.push_back(positionOf[number]);
                walk(e.rightLink, depth + 1);
            };
            walk(1, 0);
            std::vector<std::int32_t> all(n);
            for (std::int32_t i = 0; i < n; ++i) all[i] = i + 1;
            ASSERT_EQ(inOrder, all) << "n = " << n << ", root at " << r;
        }
    }
}

TEST_F(RebuildTest, RootSortingLastGetsNoLinkBack) {
    std::int32_t root = 0;
    KeptNames kept = sortedNames({"Abel", "Bond", "Cole", "Dale", "Name"}, &root);
    ASSERT_EQ(root, 5);
    linkNames(kept, root);
    for (std::int32_t i = 1; i <= 5; ++i) {
        EXPECT_NE(kept[i].leftLink, 1) << i;
        EXPECT_NE(kept[i].rightLink, 1) << i;
    }
    EXPECT_EQ(kept[5].rightLink, 0);
    EXPECT_NE(kept[5].leftLink, 0);
}

TEST_F(RebuildTest, RootFoundInAnyLetterCasePreferringTheOneNumberedOne) {
    std::int32_t root = 0;
    KeptNames kept = sortedNames({"Adams", "Name", "Smith"}, &root);
    std::int32_t found = 0;
    EXPECT_EQ(findRootName(kept, 3, &found, view), RootSearch::found);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(keptCount(kept), 3);
    EXPECT_EQ(view.events, (std::vector<std::string>{"phase Developing new left and right links"}));

    // Two root names: the first in order unless the other holds number 1.
    KeptNames two = keptNames({"Adams", "NAME", "name", "Smith"});
    EXPECT_EQ(findRootName(two, 4, &found, view), RootSearch::found);
    EXPECT_EQ(found, 2);
    two[3].newNumber = 1;
    two[2].newNumber = 3;
    EXPECT_EQ(findRootName(two, 4, &found, view), RootSearch::found);
    EXPECT_EQ(found, 3);
}

TEST_F(RebuildTest, AbsentRootIsAddedWhenANameWasDropped) {
    // Given a table of 3 of which 2 stayed.
    KeptNames kept = keptNames({"Adams", "Smith"});
    for (std::int32_t i = 1; i <= 2; ++i) kept[i].newNumber = i + 1;
    std::int32_t root = 0;
    EXPECT_EQ(findRootName(kept, 3, &root, view), RootSearch::added);
    ASSERT_EQ(keptCount(kept), 3);
    const KeptName added = kept[3];
    EXPECT_EQ(trimmed(added), "Name");
    EXPECT_EQ(added.newNumber, 1);
    EXPECT_EQ(added.leftLink, 0);
    EXPECT_EQ(added.rightLink, 0);

    // The sort again, and the second search finds it.
    sortNamesFinal(kept, view);
    EXPECT_EQ(findRootName(kept, 3, &root, view), RootSearch::found);
    EXPECT_EQ(root, 2);
    EXPECT_NE(std::find(view.events.begin(), view.events.end(),
                        "message Root name verified not present."),
              view.events.end());
}

TEST_F(RebuildTest, AbsentRootWithNothingDroppedEndsWithTheNotice) {
    KeptNames kept = keptNames({"Adams", "Smith"});
    std::int32_t root = 0;
    EXPECT_EQ(findRootName(kept, 2, &root, view), RootSearch::noRoom);
    EXPECT_EQ(keptCount(kept), 2);
    std::vector<std::string> expected = {
        "phase Developing new left and right links",
        "message The root name was not found.  Initiating a detailed search to verify.", "message ",
        "message Root name verified not present.", "message "};
    for (const std::string& line : rootAbsentNotice()) expected.push_back("message " + line);
    EXPECT_EQ(view.events, expected);
}

TEST_F(RebuildTest, WrittenFileHoldsEachNameAtItsNumberAndIsSummedAsWritten) {
    std::int32_t root = 0;
    KeptNames kept = sortedNames({"Adams", "Name", "Smith"}, &root);
    linkNames(kept, root);
    const std::string path = dir.file("NAME2.NEW");
    NameFileWriter writer;
    ASSERT_TRUE(writeNameFile(writer, systemFileSystem(), path, kept, view));

    // The count with a sign position in ten characters, then " 0" and nine blanks.
    std::string expected = std::string(" 3") + std::string(8, ' ') + " 0" + std::string(9, ' ');
    auto record = [](std::uint16_t left, std::string name, std::uint16_t right) {
        name.resize(17, '\0');
        return std::string{static_cast<char>(left), '\0'} + name +
               std::string{static_cast<char>(right), '\0'};
    };
    expected += record(2, "Name", 3) + record(0, "Adams", 0) + record(0, "Smith", 0);
    EXPECT_EQ(dir.read("NAME2.NEW"), expected);
    // The sum the rotation takes instead of reading the file back.
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    ASSERT_TRUE(writer.contentSum(&size, &crc));
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(crc, crc32(0, expected.data(), expected.size()));
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"phase Writing the new NAME2.DAT file", "scale",
                                        "progress 1/3", "progress 2/3", "progress 3/3"}));
}

TEST_F(RebuildTest, WritingRefusesNumbersThatLeaveAHole) {
    std::int32_t root = 0;
    KeptNames kept = sortedNames({"Adams", "Name"}, &root);
    kept[1].newNumber = 3;
    NameFileWriter writer;
    Status s = writeNameFile(writer, systemFileSystem(), dir.file("NAME2.NEW"), kept, view);
    EXPECT_EQ(s.code(), Status::Code::badData);
    EXPECT_FALSE(dir.exists("NAME2.NEW"));
}

}  // namespace
}  // namespace tolmir
