// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/list_cell_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmir {
namespace {

NameEntry entry(const std::string& name, std::int32_t count) {
    NameEntry e;
    e.name = paddedName(name);
    e.usageCount = count;
    return e;
}

struct NameCellCase {
    const char* name;
    std::int32_t count;
    const char* expected;
};

class NameCellTexts : public ::testing::TestWithParam<NameCellCase> {};

TEST_P(NameCellTexts, FollowTheCountRules) {
    const NameCellCase& c = GetParam();
    const std::string cell = nameCellText(entry(c.name, c.count));
    EXPECT_EQ(cell, c.expected);
    EXPECT_EQ(cell.size(), 18u);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, NameCellTexts,
    ::testing::Values(NameCellCase{"Smith", 5, "Smith            5"},
                      NameCellCase{"Smith", 0, "Smith            0"},
                      NameCellCase{"Smith", 42, "Smith           42"},
                      NameCellCase{"Smith", -7, "Smith           -7"},
                      NameCellCase{"SMITH", 123, "SMITH          123"},
                      NameCellCase{"SMITH", -123, "SMITH         -123"},
                      NameCellCase{"Abcdefghijklmnop", 123, "Abcdefghijklmnop**"},
                      NameCellCase{"Abcdefghijklmnop", 99, "Abcdefghijklmnop99"},
                      NameCellCase{"Abcdefghijklmno", 123, "Abcdefghijklmno123"},
                      NameCellCase{"Abcdefghijklmn", -123, "Abcdefghijklmn-123"},
                      NameCellCase{"Abcdefghijklmno", -123, "Abcdefghijklmno **"},
                      // Counts above 16 bits are shown as they are, never wrapped.
                      NameCellCase{"Smith", 70000, "Smith        70000"},
                      NameCellCase{"Li", 1234567890, "Li      1234567890"},
                      NameCellCase{"Smith", -40000, "Smith       -40000"}));

TEST(ChangeCellText, ShowsADeletionAReplacementAndAWithdrawal) {
    const NameEntry smith = entry("SMITH", -3);
    const NameEntry smyth = entry("Smyth", 4);
    const std::string deletion = changeCellText(7, smith, 0, NameEntry{});
    EXPECT_EQ(deletion, "SMITH            to be deleted               ");
    const std::string replacement = changeCellText(7, smith, 9, smyth);
    EXPECT_EQ(replacement, "SMITH            replaced by Smyth           ");
    const std::string withdrawn = changeCellText(0, NameEntry{}, 0, NameEntry{});
    EXPECT_EQ(withdrawn, "*****        This change deleted        *****");
    for (const std::string& cell : {deletion, replacement, withdrawn}) EXPECT_EQ(cell.size(), 45u);
}

}  // namespace
}  // namespace tolmir
