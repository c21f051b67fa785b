// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/change_review.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "doubles/screen_dump.h"
#include "list_screen_fixture.h"
#include "pipeline/name_run.h"
#include "support/play_sound.h"

namespace tolmir {
namespace {

using testing::altF5;
using testing::blinkBit;
using testing::del;
using testing::esc;
using testing::ListScreenTest;
using testing::namedEntry;
using testing::TypingToFindTest;
using Records = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST(ChangeCellText, ShowsADeletionAReplacementAndAWithdrawal) {
    const NameEntry smith = namedEntry("SMITH", -3);
    const NameEntry smyth = namedEntry("Smyth", 4);
    const std::string deletion = changeCellText(7, smith, 0, NameEntry{});
    EXPECT_EQ(deletion, "SMITH            to be deleted               ");
    const std::string replacement = changeCellText(7, smith, 9, smyth);
    EXPECT_EQ(replacement, "SMITH            replaced by Smyth           ");
    const std::string withdrawn = changeCellText(0, NameEntry{}, 0, NameEntry{});
    EXPECT_EQ(withdrawn, "*****        This change deleted        *****");
    for (const std::string& cell : {deletion, replacement, withdrawn}) EXPECT_EQ(cell.size(), 45u);
}

class ChangeReviewTest : public ListScreenTest {
  protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        makeTable({{"Jones", 4}, {"Smith", 7}, {"Smyth", 2}});
        recordChange(1, 0);
        recordChange(3, 2);
        setListBox(cb);
    }

    int run() { return runScreen(runChangeReview); }
};

TEST_F(ChangeReviewTest, ShowsEachRecordInOneColumn) {
    console.backend.add({readingTime(), esc()});
    EXPECT_EQ(run(), 1);
    const ScreenBuffer& shown = console.backend.lastShown();
    EXPECT_EQ(cellText(shown, 2, 3, 45), "Jones            to be deleted               ");
    EXPECT_EQ(cellText(shown, 3, 3, 45), "Smyth            replaced by Smith           ");
    EXPECT_EQ(cellText(shown, 25, 2, 30), "  Proceed      Delete Change  ");
    EXPECT_EQ(cellText(shown, 25, 70, 8), "  Quit  ");
    EXPECT_EQ(changeCount, 2);
}

TEST_F(ChangeReviewTest, WithdrawingTwiceChangesTheRecordOnce) {
    console.backend.add({readingTime(), del(), del(), waitTicks(1), esc()});
    EXPECT_EQ(run(), 1);
    const ScreenBuffer& shown = console.backend.lastShown();
    EXPECT_EQ(cellText(shown, 2, 3, 45), "*****        This change deleted        *****");
    EXPECT_NE(shown.at(2, 3).attr & blinkBit, 0);
    EXPECT_EQ(records(), (Records{{0, 0}, {3, 2}}));
    EXPECT_EQ(entry(1).usageCount, 4);  // used again
    EXPECT_EQ(entry(3).usageCount, -2);
    EXPECT_EQ(changeCount, 2);
}

TEST_F(ChangeReviewTest, StartsSilentAndSignalsWithSequence1) {
    // Given Enter, a character and a second withdrawal of record 1: three error signals.
    console.backend.add({readingTime(), key(scan::enter, 13), text("x"), del(), del(), esc()});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(console.clock.ticksWaited(), static_cast<std::uint64_t>(3 * soundTicks(1)));
}

TEST_F(ChangeReviewTest, EnterChangesNothingAndQuitAnswersMinusOne) {
    console.backend.add({readingTime(), key(scan::enter, 13), text("x"), altF5()});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(records(), (Records{{1, 0}, {3, 2}}));
}

TEST_F(TypingToFindTest, TheReviewFindsAChangeByTheNameItChanges) {
    recordChange(7, 0);  // Smith deleted
    recordChange(3, 4);  // Müller replaced by Mueller
    recordChange(8, 7);  // Smyth replaced by Smith
    for (const auto& [typed, current] :
         std::vector<std::pair<std::string, std::int16_t>>{{"smy", 3}, {"m", 2}, {"sm", 1}}) {
        SCOPED_TRACE(typed);
        cb.startItem = 1;
        console.backend.add({readingTime(), text(typed)});
        console.backend.add({waitTicks(1), esc()});
        EXPECT_EQ(runScreen(runChangeReview), 1);
        EXPECT_EQ(cb.startItem, current);
        EXPECT_EQ(dumpRow(console.backend.lastShown(), 24), " Find: " + typed);
    }
}

// The review must be seen before it can be answered: every key and press that came before
// it was drawn or within half a second after is ignored without a sound, and a press acts
// only when it began after that.
TEST_F(ChangeReviewTest, InputBeforeAndJustAfterTheDrawingIsIgnored) {
    struct Case {
        const char* name;
        Script script;
        int answer;
    };
    auto steps = [](std::initializer_list<Script> parts) {
        Script all;
        for (const Script& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Case cases[] = {
        {"Esc typed ahead", steps({esc(), readingTime(), altF5()}), -1},
        {"Esc just within the time", steps({waitTicks(9), esc(), waitTicks(2), altF5()}), -1},
        {"Esc just after it", steps({waitTicks(10), esc()}), 1},
        {"a double click on Proceed",
         steps({press(25, 5), release(25, 5), waitTicks(4), press(25, 5), release(25, 5),
                readingTime(), altF5()}),
         -1},
        {"a press on Proceed held past the time",
         steps({waitTicks(5), press(25, 5), readingTime(), move(25, 6), release(25, 6), altF5()}),
         -1},
        {"a press on Proceed after it", steps({readingTime(), press(25, 5)}), 1},
        {"Quit typed ahead", steps({altF5(), readingTime(), esc()}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t waitedBefore = console.clock.ticksWaited();
        console.backend.add(c.script);
        EXPECT_EQ(run(), c.answer);
        EXPECT_EQ(console.backend.pending(), 0u);
        EXPECT_EQ(console.clock.ticksWaited(), waitedBefore);  // no error signal
        EXPECT_EQ(records(), (Records{{1, 0}, {3, 2}}));
    }
}

}  // namespace
}  // namespace tolmir
