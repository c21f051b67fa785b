// SPDX-License-Identifier: GPL-3.0-or-later
// The lines F3 shows in the name list editor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/name_list_editor_commands.h"
#include "testing/listed_names_table.h"
#include "testing/store_test.h"

namespace tolmir {
namespace {

class SimilarTextTest : public testing::StoreTest {
  protected:
    // ASSERT_TRUE leaves only this helper, so after a failed load the calling test still goes on.
    void list(const testing::ListedNames& names) {
        ASSERT_TRUE(testing::makeListedTable(cb, names, &table));
    }

    ControlBlock cb;
    NameTable table;
};

TEST_F(SimilarTextTest, TheOtherNamesMostAlikeFirstWithTheCodeOfTheCurrentOne) {
    list({{"Schmidt", 40}, {"Smith", 7}, {"Smithe", 3}, {"Smyth", 12}, {"Zorn", 1}});
    const SimilarSpellings similar(table, phonetic::CodeKind::daitchMokotoff, PrefixList());
    EXPECT_EQ(similarText(table, similar, 2, 55),
              std::vector<std::string>{"Similar (D-M 463000): Smithe 3, Smyth 12, Schmidt 40"});
    EXPECT_EQ(similarText(table, similar, 5, 55),
              std::vector<std::string>{"No similar spellings."});
}

TEST_F(SimilarTextTest, ALargeGroupIsCutToThreeRowsWithAMarkForTheRest) {
    testing::ListedNames names;
    for (int i = 0; i < 40; ++i)
        names.push_back({"Smith" + std::string(i % 2 ? "e" : ""), 100 - i});
    list(names);
    const SimilarSpellings similar(table, phonetic::CodeKind::daitchMokotoff, PrefixList());
    const std::vector<std::string> lines = similarText(table, similar, 1, 30);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 30u) << line;
    EXPECT_EQ(lines[0], "Similar (D-M 463000):");
    EXPECT_EQ(lines[1].rfind("Smith 98,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), " ...") << lines[2];
}

}  // namespace
}  // namespace tolmir
