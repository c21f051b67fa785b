// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/similar_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/listed_names_table.h"
#include "testing/store_test.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

using phonetic::CodeKind;

// A table in list order, as the editor receives it.
class SimilarNamesTest : public testing::StoreTest {
  protected:
    // Positions follow the order given here, counted from 1. A test may call this again to start
    // over with another table.
    void list(const testing::ListedNames& names) {
        ASSERT_TRUE(testing::makeListedTable(cb, names, &table));
    }

    // Each group as "name count" texts, "=" before a group of names spelled alike.
    std::vector<std::vector<std::string>> groups(CodeKind kind = CodeKind::daitchMokotoff) {
        std::vector<std::vector<std::string>> out;
        for (const SimilarGroup& g : similarGroups(table, kind, prefixes)) {
            out.emplace_back();
            if (g.spelledAlike) out.back().push_back("=");
            for (const SimilarName& n : g.names)
                out.back().push_back(std::string(n.name) + " " + std::to_string(n.count));
        }
        return out;
    }

    ControlBlock cb;
    NameTable table;
    PrefixList prefixes;
};

TEST_F(SimilarNamesTest, ANameOfTwoCodesIsListedInTheGroupOfEachAndNoGroupsAreJoined) {
    // Petres is 739400 only, Petes 734000 only; Peters has both codes.
    list({{"Petes", 2}, {"Petres", 5}, {"Zorn", 1}});
    EXPECT_TRUE(groups().empty());
    list({{"Peters", 1}, {"Petes", 2}, {"Petres", 5}, {"Zorn", 1}});
    EXPECT_EQ(groups(), (std::vector<std::vector<std::string>>{{"Petres 5", "Peters 1"},
                                                               {"Petes 2", "Peters 1"}}));
    // Soundex gives each name one code: P362 for all three.
    EXPECT_EQ(groups(CodeKind::soundex).size(), 1u);
}

TEST_F(SimilarNamesTest, ANameOfTwoWordsIsListedUnderEachWithTheWordThatGaveTheCode) {
    list({{"Jones", 4}, {"Smith", 9}, {"Smith-Jones", 2}});
    const std::vector<SimilarGroup> found = similarGroups(table, CodeKind::soundex, prefixes);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].code, "S530");
    EXPECT_EQ(found[0].names[1].name, "Smith-Jones");
    EXPECT_EQ(found[0].names[1].word(), "Smith");
    EXPECT_EQ(found[1].code, "J520");
    EXPECT_EQ(found[1].names[1].word(), "Jones");
    EXPECT_EQ(found[0].names[0].word(), "");  // a name of one word needs no mark
}

// Names that would chain through names of two codes or two words stay in groups of one code
// each: every name of a group has the group's code.
TEST_F(SimilarNamesTest, EveryNameOfAGroupHasTheGroupsCode) {
    testing::ListedNames names;
    const char* words[] = {"Peters", "Petes",  "Petres", "Zach",  "Gross", "Kraus", "Hess",
                           "Moore",  "Murray", "Mohr",   "Cohen", "Kahn",  "Katz",  "Schatz"};
    for (const char* a : words) names.push_back({a, 3});
    for (const char* a : words)
        for (const char* b : {"Kraus", "Zach", "Murray"})
            if (std::string(a) != b) names.push_back({std::string(a) + "-" + b, 1});
    std::sort(names.begin(), names.end(),
              [](const auto& x, const auto& y) { return capitals(x.first) < capitals(y.first); });
    list(names);
    const std::vector<SimilarGroup> found =
        similarGroups(table, CodeKind::daitchMokotoff, prefixes);
    ASSERT_FALSE(found.empty());
    for (const SimilarGroup& group : found) {
        for (const SimilarName& name : group.names) {
            const std::vector<std::string> codes =
                nameCodes(name.name, CodeKind::daitchMokotoff, prefixes);
            EXPECT_NE(std::find(codes.begin(), codes.end(), group.code), codes.end())
                << name.name << " in " << group.code;
        }
    }
}

TEST_F(SimilarNamesTest, NamesAreRankedByHowAlikeTheyAreToTheMostUsedName) {
    list({{"Schmidt", 2}, {"Smith", 12}, {"Smithe", 1}, {"Smyth", 4}});
    const std::vector<SimilarGroup> found =
        similarGroups(table, CodeKind::daitchMokotoff, prefixes);
    ASSERT_EQ(found.size(), 1u);
    std::vector<std::string> order;
    for (const SimilarName& name : found[0].names) order.emplace_back(name.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Smith", "Smithe", "Smyth", "Schmidt"}));
    EXPECT_EQ(found[0].names[0].likeness, 1.0);
    for (std::size_t i = 2; i < found[0].names.size(); ++i)
        EXPECT_LE(found[0].names[i].likeness, found[0].names[i - 1].likeness);
}

TEST_F(SimilarNamesTest, GroupsGoByTheirMostUsedNameAndNamesByCountThenListOrder) {
    list({{"Maier", 3},
          {"Mayer", 9},
          {"Meyer", 3},
          {"NAME", 1},
          {"Schmidt", 12},
          {"Smith", 4},
          {"Smyth", 4},
          {"Wexler", 1}});
    // Schmidt's 12 puts its group before Mayer's 9. Smith and Smyth tie at 4, as Maier and Meyer
    // do at 3, and keep their list order. NAME and Wexler have no partner and don't appear.
    EXPECT_EQ(groups(), (std::vector<std::vector<std::string>>{{"Schmidt 12", "Smith 4", "Smyth 4"},
                                                               {"Mayer 9", "Maier 3", "Meyer 3"}}));
}

TEST_F(SimilarNamesTest, NamesSpelledAlikeAreAGroupOfTheirOwnAndTakePartOnceInTheirCodesGroup) {
    list({{"SMITH", 2}, {"Smith", 7}, {"smith", 1}, {"Smyth", 3}, {"Zorn", 1}, {"ZORN", 0}});
    // Smith, SMITH and smith enter the code group once, as the most used spelling with its own
    // count of 7, not their sum of 10. Zorn and ZORN are spelled alike but share their code with
    // no other spelling, so they form the "=" group alone. A count of 0 doesn't keep a name out.
    EXPECT_EQ(groups(),
              (std::vector<std::vector<std::string>>{{"=", "Smith 7", "SMITH 2", "smith 1"},
                                                     {"Smith 7", "Smyth 3"},
                                                     {"=", "Zorn 1", "ZORN 0"}}));
}

TEST_F(SimilarNamesTest, WithTheAccentsRuleAccentedLettersAreSpelledAlikeToo) {
    // \x94 is \xf6 of code page 437, \x99 its capital.
    list({{"\x99zdemir", 5}, {"\x94zdemir", 2}});
    auto alikeGroups = [this](CaseLetters letters) {
        std::size_t n = 0;
        for (const SimilarGroup& g :
             similarGroups(table, CodeKind::daitchMokotoff, prefixes, letters))
            n += g.spelledAlike;
        return n;
    };
    EXPECT_EQ(alikeGroups(CaseLetters::plain), 0u);
    EXPECT_EQ(alikeGroups(CaseLetters::withAccents), 1u);
}

TEST_F(SimilarNamesTest, AccentsParticlesAndSeparatorsCountAsThePublishedRulesSay) {
    prefixes = PrefixList({"van", "de la"});
    EXPECT_EQ(nameCodes("M\x81ller", CodeKind::soundex, prefixes),
              nameCodes("Muller", CodeKind::soundex, prefixes));
    EXPECT_EQ(nameCodes("van Dyke", CodeKind::soundex, prefixes), std::vector<std::string>{"D200"});
    EXPECT_EQ(nameCodes("de la Cruz", CodeKind::soundex, prefixes),
              std::vector<std::string>{"C620"});
    // A hyphen parts the name and each part gets a code. The apostrophe doesn't: O'Brien has one
    // code, and it starts with B because the O before the apostrophe is left out.
    EXPECT_EQ(nameCodes("Smith-Jones", CodeKind::soundex, prefixes),
              (std::vector<std::string>{"S530", "J520"}));
    EXPECT_EQ(nameCodes("O'Brien", CodeKind::soundex, prefixes), std::vector<std::string>{"B650"});
    EXPECT_EQ(nameCodes("Dyke van", CodeKind::soundex, prefixes), std::vector<std::string>{"D200"});
    // A name that is only a particle keeps it, and a name of one letter is coded.
    EXPECT_EQ(nameCodes("Van", CodeKind::soundex, prefixes), std::vector<std::string>{"V500"});
    EXPECT_EQ(nameCodes("O", CodeKind::soundex, prefixes), std::vector<std::string>{"O000"});
    // Without letters there is nothing to code, so the answer is empty and not a code of zeros.
    EXPECT_TRUE(nameCodes("--", CodeKind::soundex, prefixes).empty());
}

TEST_F(SimilarNamesTest, TheEditorsGroupsHoldEveryNameAndMoveOnInListOrder) {
    list({{"Maier", 3},
          {"Schmidt", 12},
          {"Mayer", 9},
          {"Zorn", 1},
          {"Meyer", 3},
          {"SMITH", 2},
          {"Smith", 4}});
    const SimilarSpellings similar(table, CodeKind::daitchMokotoff, prefixes);
    EXPECT_EQ(similar.groupOf(1), (std::vector<std::int32_t>{1, 3, 5}));
    EXPECT_EQ(similar.groupOf(7), (std::vector<std::int32_t>{2, 6, 7}));
    EXPECT_TRUE(similar.groupOf(4).empty());
    EXPECT_EQ(similar.nextInGroup(1), 3);
    EXPECT_EQ(similar.nextInGroup(5), 1);  // after the last, the first
    EXPECT_EQ(similar.nextInGroup(4), 0);
    EXPECT_EQ(similar.codeLabel(2), "D-M 463000");
    // F3's order: the names most like the current one first.
    EXPECT_EQ(similar.rankedOthers(7), (std::vector<std::int32_t>{6, 2}));
    EXPECT_EQ(similar.rankedOthers(3), (std::vector<std::int32_t>{1, 5}));
}

TEST_F(SimilarNamesTest, NamesKeptApartAreNoSimilarSpellingsOfEachOtherInTheEditor) {
    list({{"Maier", 3}, {"Mayer", 9}, {"Meyer", 3}});
    DistinctPairs distinct;
    distinct.add("MAYER", "meyer ");  // without regard to case and trailing blanks
    const SimilarSpellings similar(table, CodeKind::daitchMokotoff, prefixes, distinct);
    EXPECT_EQ(similar.rankedOthers(2), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(similar.rankedOthers(3), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(similar.groupOf(1), (std::vector<std::int32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace tolmir
