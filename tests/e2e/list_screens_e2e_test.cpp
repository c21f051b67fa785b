// SPDX-License-Identifier: GPL-3.0-or-later
// The name list editor and the change review of the real program in a real terminal
// (tmux): what the user does there gives the very files that --apply gives for the same
// actions, and a quit leaves the database as it was.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "generated_database.h"
#include "listed_names.h"
#include "tmux_pane.h"

namespace tolmir::testing {
namespace {

std::string capitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class ListScreensE2E : public GeneratedDatabase {
  protected:
    void generateNames(int names) {
        generate({"--seed", "7", "--names", std::to_string(names), "--individuals", "600",
                  "--marriages", "150"});
        ProgramResult list = runTolmir({"--list", data});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        listed = parseList(list.out);
        original = snapshot(data);
    }

    // Used names other than the root that no other name equals without regard to case,
    // typed easily (plain ASCII) and with a small letter, so that making them capital
    // changes them.
    std::vector<ListLine> plainNames() {
        std::vector<ListLine> plain;
        for (const ListLine& item : listed) {
            int same = 0;
            for (const ListLine& other : listed)
                same += capitals(other.name) == capitals(item.name);
            bool typable = !item.name.empty() && item.name.front() != '-';
            for (char c : item.name) typable = typable && c >= 32 && c < 127;
            if (item.count > 0 && same == 1 && capitals(item.name) != "NAME" &&
                capitals(item.name) != item.name && typable)
                plain.push_back(item);
        }
        return plain;
    }

    std::string startCommand() { return std::string(TOLMIR_BINARY) + " " + data; }

    std::vector<ListLine> listed;
};

TEST_F(ListScreensE2E, KeyboardEditsAndAWithdrawalGiveWhatApplyGives) {
    generateNames(40);
    const std::vector<ListLine> plain = plainNames();
    ASSERT_GE(plain.size(), 6u);
    const ListLine& deleted = plain[0];
    const ListLine& withdrawn = plain[1];  // deleted, then the deletion withdrawn
    const ListLine& replaced = plain[2];
    const ListLine& replacement = plain[3];
    const ListLine& respelled = plain[4];
    const ListLine& recapitalised = plain[5];
    const std::string newSpelling = "Qqzyx";

    applyToOut("delete\t" + deleted.name + "\n" + "edit\t" + replaced.name + "\t" +
               replacement.name + "\n" + "edit\t" + respelled.name + "\t" + newSpelling + "\n" +
               "edit\t" + recapitalised.name + "\t" + capitals(recapitalised.name) + "\n");

    TmuxPane pane(startCommand());
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    pane.send(keysTo(deleted.position) + " DC");
    pane.send(keysTo(withdrawn.position) + " DC");
    for (const auto& [item, typed] :
         {std::pair{replaced, replacement.name}, std::pair{respelled, newSpelling},
          std::pair{recapitalised, capitals(recapitalised.name)}}) {
        pane.send(keysTo(item.position) + " Enter");
        ASSERT_TRUE(pane.waitFor("New Name:")) << pane.capture();
        pane.literal(typed);
        pane.send("Enter");
    }
    ASSERT_TRUE(pane.waitFor(newSpelling)) << pane.capture();
    pane.send("Escape");

    // The review lists the three changes in the order they were made.
    ASSERT_TRUE(waitForReview(pane)) << pane.capture();
    const std::string review = pane.capture();
    EXPECT_NE(paneRow(review, 3).find(withdrawn.name), std::string::npos) << review;
    EXPECT_NE(paneRow(review, 3).find(" to be deleted"), std::string::npos) << review;
    EXPECT_NE(paneRow(review, 4).find(" replaced by "), std::string::npos) << review;
    pane.send("Down DC");
    ASSERT_TRUE(pane.waitFor("This change deleted")) << pane.capture();
    pane.send("DC");  // a second time: only the error signal
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    EXPECT_NE(pane.capture().find("TOLMIR has finished."), std::string::npos) << pane.capture();

    expectWhatApplyGave(capitals(recapitalised.name) + "\r\n");
}

TEST_F(ListScreensE2E, MouseClickOnACellAndAButtonAndADragOnTheBar) {
    generateNames(200);
    ASSERT_EQ(listed.size(), 200u);
    const std::vector<ListLine> plain = plainNames();
    ASSERT_FALSE(plain.empty());
    const ListLine& chosen = plain[0];  // found by its name alone
    ASSERT_LE(chosen.position, 18);     // in the first column: row 1 + position
    const int row = static_cast<int>(chosen.position) + 1;
    applyToOut("delete\t" + chosen.name + "\n");

    TmuxPane pane(startCommand());
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    pane.literal(TmuxPane::mouseReport(0, row, 5) + TmuxPane::mouseReport(3, row, 5));
    pane.literal(TmuxPane::mouseReport(0, 25, 20) + TmuxPane::mouseReport(3, 25, 20));
    const std::string slated = "-" + std::to_string(chosen.count);
    ASSERT_TRUE(pane.waitFor(slated)) << pane.capture();
    EXPECT_NE(paneRow(pane.capture(), row).find(slated), std::string::npos) << pane.capture();

    // A drag along the bar on row 20 from its first track cell to its last, held across
    // the move: the last page, which starts with item 145.
    std::string drag = TmuxPane::mouseReport(0, 20, 3);
    for (int column = 10; column <= 78; column += 17) drag += TmuxPane::mouseReport(32, 20, column);
    drag += TmuxPane::mouseReport(32, 20, 78) + TmuxPane::mouseReport(3, 20, 78);
    pane.literal(drag);
    ASSERT_TRUE(pane.waitFor("\u2593\u2192")) << pane.capture();  // the thumb at the last arrow
    const std::string lastPage = pane.capture();
    EXPECT_NE(paneRow(lastPage, 2).find(listed[144].name), std::string::npos) << lastPage;
    EXPECT_EQ(paneRow(lastPage, row).find(slated), std::string::npos) << lastPage;

    pane.literal(TmuxPane::mouseReport(0, 25, 5) + TmuxPane::mouseReport(3, 25, 5));
    ASSERT_TRUE(waitForReview(pane)) << pane.capture();
    EXPECT_NE(paneRow(pane.capture(), 2).find(" to be deleted"), std::string::npos)
        << pane.capture();
    pane.literal(TmuxPane::mouseReport(0, 25, 5) + TmuxPane::mouseReport(3, 25, 5));
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();

    expectWhatApplyGave("");
}

// Typing a name in the editor makes it current, on whatever page it is: Del then deletes it.
TEST_F(ListScreensE2E, TypingANameFindsItOnALaterPage) {
    generateNames(400);
    const ListLine* chosen = nullptr;
    const std::vector<ListLine> names = plainNames();
    for (const ListLine& item : names) {
        bool typable = item.position > 80;  // beyond the first page
        for (char c : item.name)
            typable = typable && (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' ||
                                  c == '\'' || c == '-');
        if (typable) {
            chosen = &item;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr);
    applyToOut("delete\t" + chosen->name + "\n");

    TmuxPane pane(startCommand());
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    pane.literal(chosen->name);
    ASSERT_TRUE(pane.waitFor(" Find: " + chosen->name)) << pane.capture();
    pane.send("DC");
    const std::string slated = "-" + std::to_string(chosen->count);
    ASSERT_TRUE(pane.waitFor(slated)) << pane.capture();
    EXPECT_EQ(pane.capture().find(" Find: "), std::string::npos) << pane.capture();
    pane.send("Escape");
    ASSERT_TRUE(waitForReview(pane)) << pane.capture();
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    expectWhatApplyGave("");
}

TEST_F(ListScreensE2E, QuitWithAltF5AfterAChangeLeavesTheDatabaseAsItWas) {
    generateNames(40);
    const std::vector<ListLine> plain = plainNames();
    ASSERT_GE(plain.size(), 1u);

    TmuxPane pane(startCommand());
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    pane.send(keysTo(plain[0].position) + " DC");
    ASSERT_TRUE(pane.waitFor("-" + std::to_string(plain[0].count))) << pane.capture();
    pane.send("M-F5");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    EXPECT_NE(pane.capture().find("TOLMIR has stopped processing at your direction."),
              std::string::npos)
        << pane.capture();
    EXPECT_EQ(snapshot(data), original);
}

}  // namespace
}  // namespace tolmir::testing
