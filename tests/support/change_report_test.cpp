// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/change_report.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmir {
namespace {

// The unused names are held packed; each comes back whole and in its place, from the
// empty to the full sixteen bytes, code page 437 letters shown as UTF-8, and the count
// and the summary line agree with the lines.
TEST(ChangeReportTest, EveryDroppedNameHasItsLineInOrder) {
    ChangeReport report;
    report.version = "0";
    const std::string names[] = {"Smith", "", "Abcdefghijklmnop", "M\x81ller", "a b"};
    for (const std::string& n : names) report.dropped.push_back(n);
    const std::string section = reportSection(report);
    EXPECT_NE(section.find("unused names dropped: 5\n"
                           "dropped: Smith\n"
                           "dropped: \n"
                           "dropped: Abcdefghijklmnop\n"
                           "dropped: M\xC3\xBCller\n"
                           "dropped: a b\n"),
              std::string::npos)
        << section;
    EXPECT_EQ(section.back(), '\n');
    EXPECT_EQ(section[section.size() - 2], '\n');  // a blank line ends the section
    EXPECT_NE(reportCounts(report).find("5 unused names dropped"), std::string::npos);
}

}  // namespace
}  // namespace tolmir
