/*
 * Checks how names are gathered into groups by phonetic code, both as the listing from
 * similarGroups, with names and counts, and as SimilarSpellings, which answers with positions in
 * the table. A test fills the table through list() and compares the groups as plain texts or
 * numbers. The prefix list is empty unless a test sets it, and it goes into the coding of names as
 * well as the grouping.
 */
#include "pipeline/similar_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/listed_names_table.h"
#include "testing/store_test.h"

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
                out.back().push_back(n.name + " " + std::to_string(n.count));
        }
        return out;
    }

    ControlBlock cb;
    NameTable table;
    PrefixList prefixes;
};

TEST_F(SimilarNamesTest, ANameOfTwoCodesJoinsTheGroupsOfBoth) {
    // Petres is 739400 only, Petes 734000 only; Peters has both codes.
    list({{"Petes", 2}, {"Petres", 5}, {"Zorn", 1}});
    // Petes and Petres have no code in common, so without Peters there is nothing to group. Peters
    // shares a code with each and draws all three into a single group, while Zorn stays out.
    EXPECT_TRUE(groups().empty());
    list({{"Peters", 1}, {"Petes", 2}, {"Petres", 5}, {"Zorn", 1}});
    EXPECT_EQ(groups(),
              (std::vector<std::vector<std::string>>{{"Petres 5", "Petes 2", "Peters 1"}}));
    // Soundex gives each name one code: P362 for all three.
    EXPECT_EQ(groups(CodeKind::soundex).size(), 1u);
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
    // Unlike in the listing, SMITH and Smith both stand in the group, so the editor can step to
    // either. Zorn, alone with its code, has an empty group and not one holding itself, and its
    // next position is 0.
    EXPECT_EQ(similar.groupOf(7), (std::vector<std::int32_t>{2, 6, 7}));
    EXPECT_TRUE(similar.groupOf(4).empty());
    EXPECT_EQ(similar.nextInGroup(1), 3);
    EXPECT_EQ(similar.nextInGroup(5), 1);  // after the last, the first
    EXPECT_EQ(similar.nextInGroup(4), 0);
    EXPECT_EQ(similar.codeLabel(2), "D-M 463000");
}

}  // namespace
}  // namespace tolmir
