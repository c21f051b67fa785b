// SPDX-License-Identifier: GPL-3.0-or-later
// The finishing text names a directory in the locale's encoding: the screen shows its
// letters in code page 437, the normal terminal gets them as they are.

#include <gtest/gtest.h>

#include <string>

#include "screens/fixed_screens.h"
#include "screens/kept_lines.h"
#include "testing/scoped_locale.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

TEST(FinishTextTest, ADirectoryWithLettersBeyondAsciiIsShownAsItIs) {
    testing::ScopedLocale utf8("C.UTF-8");
    testing::ScriptedConsole console;
    showFinishText(
        "/data/J\xc3\xbcrgen/\xc5\x81\xc3\xb3"
        "d\xc5\xba/",
        "TOLMIR.RPT");
    // u with diaeresis and o acute are code page 437 letters; L with stroke and z acute
    // are not.
    EXPECT_EQ(cellText(console.screen(), 7, 58, 12),
              "J\x81rgen/?\xa2"
              "d?.");
    ASSERT_FALSE(printedKeptLines().empty());
    EXPECT_EQ(printedKeptLines()[0],
              "TOLMIR has finished.  Check the results with TAMBO "
              "/data/J\xc3\xbcrgen/\xc5\x81\xc3\xb3"
              "d\xc5\xba.");
    EXPECT_EQ(printedKeptLines()[1], keptLines()[1]);
}

}  // namespace
}  // namespace tolmir
