// SPDX-License-Identifier: GPL-3.0-or-later
// An error report names files in the locale's encoding: the screen shows the letters in
// code page 437, the normal terminal gets them as they are.

#include <gtest/gtest.h>

#include <string>

#include "input/start_input.h"
#include "interactive/screen_run_view.h"
#include "screens/kept_lines.h"
#include "testing/scoped_locale.h"
#include "testing/scripted_console.h"

namespace tolmir {
namespace {

TEST(ErrorReportTextTest, APathWithLettersBeyondAsciiIsShownAsItIs) {
    testing::ScopedLocale utf8("C.UTF-8");
    testing::ScriptedConsole console;
    ControlBlock cb;
    startInput(cb);
    WindowSpec message = messageWindowSpec();
    ScreenRunView view(message, cb);
    console.backend.add(text("x"));
    view.reportFailure(Status::ioError("cannot read /data/J\xc3\xbcrgen/NAME2.DAT"));
    EXPECT_EQ(cellText(console.screen(), 3, 1, 34), "cannot read /data/J\x81rgen/NAME2.DAT");
    const std::vector<std::string> printed = printedKeptLines();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed[2], "cannot read /data/J\xc3\xbcrgen/NAME2.DAT");
}

}  // namespace
}  // namespace tolmir
