// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/distinct_pairs.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace tolmir {
namespace {

TEST(DistinctPairsTest, LinesAreReadAndAppendedAsCodePage437TextWithCrLf) {
    testing::TempDir dir;
    const DataDirectory data(systemFileSystem(), dir.path());
    DistinctPairs pairs;
    ASSERT_TRUE(readDistinctPairs(data, CaseLetters::plain, &pairs));
    EXPECT_TRUE(pairs.empty());  // no file: no pairs
    dir.write("tolmir.dst", "# kept apart\r\n\r\ndistinct\tMoore\tMurray\r\ndistinct\t\x94z\tOz");
    ASSERT_TRUE(appendDistinctPair(data, "Smith  ", "Smyth"));
    EXPECT_EQ(dir.read("tolmir.dst"),
              "# kept apart\r\n\r\ndistinct\tMoore\tMurray\r\ndistinct\t\x94z\tOz\r\n"
              "distinct\tSmith\tSmyth\r\n");
    ASSERT_TRUE(readDistinctPairs(data, CaseLetters::withAccents, &pairs));
    EXPECT_TRUE(pairs.keepsApart("MURRAY", "moore"));
    EXPECT_TRUE(pairs.keepsApart("smyth", "Smith"));
    EXPECT_TRUE(pairs.keepsApart("\x99Z", "oz"));  // with accents, \x94 and \x99 are one letter
    EXPECT_FALSE(pairs.keepsApart("Smith", "Moore"));
}

TEST(DistinctPairsTest, ALineOfAnotherFormIsRefusedWithItsNumber) {
    testing::TempDir dir;
    const DataDirectory data(systemFileSystem(), dir.path());
    for (const char* bad :
         {"distinct\tMoore", "distinct\tA\tB\tC", "merge\tA\tB", "distinct\t\tB"}) {
        dir.write("TOLMIR.DST", std::string("distinct\tA\tB\r\n") + bad + "\r\n");
        DistinctPairs pairs;
        Status s = readDistinctPairs(data, CaseLetters::plain, &pairs);
        ASSERT_FALSE(s) << bad;
        EXPECT_NE(s.message().find("TOLMIR.DST line 2: "), std::string::npos) << s.message();
    }
}

}  // namespace
}  // namespace tolmir
