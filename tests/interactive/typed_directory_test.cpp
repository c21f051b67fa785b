// SPDX-License-Identifier: GPL-3.0-or-later
// A directory typed under "4.  Other" is code page 437 on the screen and a path in the
// locale's encoding.

#include <gtest/gtest.h>

#include <string>

#include "input/start_input.h"
#include "interactive/run_dialogues.h"
#include "testing/scoped_locale.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

TEST(TypedDirectoryTest, ALetterBeyondAsciiIsFound) {
    testing::ScopedLocale utf8("C.UTF-8");
    testing::ScriptedConsole console;
    testing::TempDir tmp;
    ControlBlock cb;
    startInput(cb);
    tmp.makeDirectory("J\xc3\xbcrgen");
    tmp.write("J\xc3\xbcrgen/NAME2.DAT", "x");
    WindowSpec menu = menuWindowSpec();
    const std::string footer = menuFooter();

    // Typed: the path with the code page 437 u, then a euro sign, which has no code and
    // only beeps.
    console.backend.add(
        {text("4"), text(tmp.path() + "J\x81rgen"), key(scan::unknown), key(scan::enter, 13)});
    std::string directory;
    ASSERT_TRUE(
        chooseDirectory(systemFileSystem(), "", DialogueWindows{menu, footer, cb}, &directory));
    EXPECT_EQ(directory, tmp.path() + "J\xc3\xbcrgen/");
    EXPECT_EQ(console.backend.bells(), 1);
}

}  // namespace
}  // namespace tolmir
