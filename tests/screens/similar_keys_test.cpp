// SPDX-License-Identifier: GPL-3.0-or-later
// F3 and F4 of the name list editor: the similar spellings of the current name, and the
// next of them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "doubles/screen_dump.h"
#include "list_screen_fixture.h"
#include "pipeline/name_run.h"
#include "screens/name_list_editor.h"
#include "screens/name_list_editor_commands.h"
#include "support/play_sound.h"

namespace tolmir {
namespace {

using testing::ListScreenTest;
using Records = std::vector<std::pair<std::int32_t, std::int32_t>>;

Script f3() {
    return key(scan::f1 + 2);
}
Script f4() {
    return key(scan::f1 + 3);
}

// Smith and Smyth share D-M 463000; Jones and the root name have no similar spelling.
class SimilarKeysTest : public ListScreenTest {
  protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        makeTable({{"Jones", 0}, {"NAME", 3}, {"Smith", 7}, {"Smyth", 2}, {"Smithe", 4}});
        setListBox(cb);
    }
    int run() { return runScreen(runNameListEditor); }
};

TEST_F(SimilarKeysTest, F4MovesToTheNextOfTheGroupInListOrderAndWraps) {
    // Smith (3), then Smyth (4), Smithe (5), Smith again, Smyth: Del slates Smyth.
    console.backend.add({key(scan::down), key(scan::down), f4(), f4(), f4(), f4(), key(scan::del),
                         key(scan::esc, 27)});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(records(), (Records{{4, 0}}));
}

TEST_F(SimilarKeysTest, F4WithoutSimilarSpellingsGivesTheErrorSignalAndStays) {
    // Jones (1) stays current: two Down later Del slates Smith (3).
    console.backend.add(
        {f4(), key(scan::down), key(scan::down), key(scan::del), key(scan::esc, 27)});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(console.clock.ticksWaited(),
              static_cast<std::uint64_t>(soundTicks(1) + soundTicks(11)));
    EXPECT_EQ(records(), (Records{{3, 0}}));
}

TEST_F(SimilarKeysTest, F3ShowsTheOthersMostUsedFirstThenTheKeyPrompt) {
    const SimilarSpellings similar(table, phonetic::CodeKind::daitchMokotoff, PrefixList());
    for (const auto& [position, line] :
         {std::pair{3, std::string("Similar (D-M 463000): Smithe 4, Smyth 2")},
          std::pair{1, std::string("No similar spellings.")}}) {
        console.backend.add({waitTicks(1), text("x")});
        similarCommand(table, similar, position);
        const ScreenBuffer& prompt = console.backend.lastShown();
        EXPECT_EQ(cellText(prompt, 21, 25, static_cast<int>(line.size())), line);
        EXPECT_EQ(cellText(prompt, 24, 45, 24), "Hit any key to continue.");
        EXPECT_EQ(prompt.at(21, 25).attr, 0x07);
        EXPECT_EQ(cellText(console.backend.lastShown(), 22, 25, 10), std::string(10, ' '));
    }
    // In the editor, once the key came, the message area is blank again.
    console.backend.add({key(scan::down), key(scan::down), f3(), waitTicks(1), text("x"),
                         waitTicks(1), key(scan::esc, 27)});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(cellText(console.backend.lastShown(), 21, 1, 79), std::string(79, ' '));
}

}  // namespace
}  // namespace tolmir
