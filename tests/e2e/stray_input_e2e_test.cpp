// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and clicks that mean nothing never move a run on: the real program in a real terminal
// (tmux), with the database compared byte for byte afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "generated_database.h"
#include "listed_names.h"
#include "testing/key_forms.h"
#include "tmux_pane.h"

namespace tolmir::testing {
namespace {

// A terminal description's name for a key with Shift, Ctrl or Alt:
// the capitals of the extended names (kUP5, kLFT), the function keys from F13 on, and the
// standard names of Shift with Up, Down and Tab.
bool isModifiedKey(const std::string& name) {
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') return true;
    }
    if (name == "kri" || name == "kind" || name == "kcbt") return true;
    return name.rfind("kf", 0) == 0 && name.size() > 2 && std::stoi(name.substr(2)) >= 13;
}

// Every modified key and Alt with every letter and digit, in xterm's forms and in `term`'s
// own, but Alt+F5, which quits the lists as it is meant to.
std::vector<std::string> strayKeys(const std::string& term) {
    std::vector<KeyForm> forms = modifiedKeyForms();
    for (const KeyForm& form : altKeyForms()) forms.push_back(form);
    for (const KeyForm& form : describedKeyForms(term)) {
        if (isModifiedKey(form.name) && form.name != "kf53") forms.push_back(form);
    }
    std::vector<std::string> keys;
    for (const KeyForm& form : forms) {
        if (form.scan == 108 && form.shift == 8) continue;
        keys.push_back(form.bytes);
    }
    return keys;
}

void press(TmuxPane& pane, const std::vector<std::string>& keys) {
    constexpr std::size_t keysPerBatch = 40;
    for (std::size_t start = 0; start < keys.size(); start += keysPerBatch) {
        std::string bytes;
        for (std::size_t i = start; i < std::min(keys.size(), start + keysPerBatch); ++i) {
            bytes += keys[i];
        }
        pane.literal(bytes);
    }
}

// Row `row` (1-based) of a captured pane.
std::string paneRow(const std::string& captured, int row) {
    std::size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r) {
        at = captured.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    return captured.substr(at, captured.find('\n', at) - at);
}

class StrayInputE2E : public GeneratedDatabase {
  protected:
    void SetUp() override {
        generate({"--seed", "11", "--names", "300", "--individuals", "900", "--marriages", "250"});
        original = snapshot(data);
        ProgramResult list = runTolmir({"--list", data});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        // A used name in the first column other than the root: deleting and editing it
        // asks nothing more.
        for (const ListLine& item : parseList(list.out)) {
            if (item.count > 0 && item.name != "NAME" && item.position <= 18) {
                chosen = item;
                break;
            }
        }
        ASSERT_GT(chosen.position, 0);
    }

    // Home, then Down to the chosen name.
    std::string keysToChosen() const {
        std::string keys = "Home";
        for (long i = 1; i < chosen.position; ++i) keys += " Down";
        return keys;
    }

    DirectorySnapshot original;
    ListLine chosen;
};

// Waits on the slowest screens: the lists give their error signal for every key.
constexpr int screenPatience = 120;

TEST_F(StrayInputE2E, EveryModifiedKeyInTheMenusTheListsAndTheLineEditorChangesNothing) {
    const std::string term = "screen-256color";
    const std::vector<std::string> keys = strayKeys(term);
    ASSERT_GT(keys.size(), 200u);
    TmuxPane pane("cd " + dir.path() + " && " + std::string(TOLMIR_BINARY),
                  PaneSettings{term, 80, 25, ""});
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP")) << pane.capture();
    pane.send("F1");

    // The directory menu: nothing chosen, so the prompt comes only with "4".
    ASSERT_TRUE(pane.waitFor("Where is NAME2.DAT located?")) << pane.capture();
    press(pane, keys);
    pane.send("-l 4");
    ASSERT_TRUE(pane.waitFor("Location of NAME2.DAT:", screenPatience)) << pane.capture();
    pane.literal(data);
    pane.send("Enter");

    // The rules menu: no rule toggled, nothing chosen until "0".
    ASSERT_TRUE(pane.waitFor("Rules to follow in capitalizing")) << pane.capture();
    press(pane, keys);
    pane.send("-l 0");
    ASSERT_TRUE(pane.waitFor("Delete Name", screenPatience)) << pane.capture();

    // The name list: then Enter on a name still opens its editor.
    press(pane, keys);
    pane.send(keysToChosen() + " Enter");
    ASSERT_TRUE(pane.waitFor("New Name:", screenPatience)) << pane.capture();

    // The line editor: nothing typed, so Enter changes nothing (a sequence read as text
    // would respell the name).
    press(pane, keys);
    pane.send("Enter");
    bool closed = false;
    for (int attempt = 0; attempt < screenPatience * 20 && !closed; ++attempt) {
        closed = pane.capture().find("New Name:") == std::string::npos;
        if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(closed) << pane.capture();
    const int row = static_cast<int>(chosen.position) + 1;
    // After the frame (three bytes of UTF-8) and a blank.
    EXPECT_EQ(paneRow(pane.capture(), row).substr(4, chosen.name.size()), chosen.name)
        << pane.capture();

    // A deletion, so that the review comes; once it takes keys, every seventh key (each costs the
    // review's error signal, two thirds of a second), then Alt+F5.
    pane.send("DC Escape");
    ASSERT_TRUE(pane.waitFor("Delete Change", screenPatience)) << pane.capture();
    ASSERT_TRUE(waitForReview(pane)) << pane.capture();
    std::vector<std::string> some;
    for (std::size_t i = 0; i < keys.size(); i += 7) some.push_back(keys[i]);
    press(pane, some);
    pane.send("M-F5");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0", screenPatience)) << pane.capture();
    EXPECT_NE(pane.capture().find("TOLMIR has stopped processing at your direction."),
              std::string::npos)
        << pane.capture();
    EXPECT_EQ(snapshot(data), original);
}

// Clicks in a window larger than the screen.
class LargeWindowE2E : public StrayInputE2E {
  protected:
    static std::string sgr(int row, int column, bool release) {
        return "\033[<0;" + std::to_string(column) + ";" + std::to_string(row) +
               (release ? "m" : "M");
    }
    // A press and its release, sent apart as a hand makes them.
    static void click(TmuxPane& pane, int row, int column) {
        pane.literal(sgr(row, column, false));
        pane.literal(sgr(row, column, true));
    }
};

TEST_F(LargeWindowE2E, ClicksBeyondTheScreenChangeNothingAndProceedStopsAtTheReview) {
    // Under xterm-256color the reports are SGR, which reach columns beyond 95.
    TmuxPane pane(std::string(TOLMIR_BINARY) + " " + data,
                  PaneSettings{"xterm-256color", 100, 30, ""});
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    const std::string before = pane.capture();
    for (int row = 26; row <= 30; ++row) {
        for (int column : {1, 5, 20, 40, 72, 100}) click(pane, row, column);
    }
    for (int column = 81; column <= 100; ++column) {
        for (int row : {1, 5, 20, 25}) click(pane, row, column);
    }
    // Then clicks that count: the chosen name's cell, and Delete Name, which slates it.
    // Had a click beyond the screen been taken, the list would have gone or changed before.
    const int row = static_cast<int>(chosen.position) + 1;
    const std::string slated = "-" + std::to_string(chosen.count);
    click(pane, row, 5);
    click(pane, 25, 20);
    ASSERT_TRUE(pane.waitFor(slated)) << pane.capture();
    const std::string after = pane.capture();
    EXPECT_NE(paneRow(after, row).find(slated), std::string::npos) << after;
    for (int r = 1; r <= 30; ++r) {
        if (r == 2 || r == row || (r >= 21 && r <= 24)) continue;
        EXPECT_EQ(paneRow(after, r), paneRow(before, r)) << "row " << r;
    }

    // Proceed in the editor: the review comes and waits, with its own Proceed under the
    // pointer.
    click(pane, 25, 5);
    ASSERT_TRUE(waitForReview(pane)) << pane.capture();
    pane.send("DC");
    ASSERT_TRUE(pane.waitFor("This change deleted")) << pane.capture();
    pane.send("M-F5");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    EXPECT_EQ(snapshot(data), original);
}

// What is typed or clicked under the request to enlarge the window was meant for a screen
// the user could not see: it is dropped, and the screen that shows again waits for input
// made on it. Each case makes its input blind over a screen on which it would go on (the
// list's and the review's Proceed at row 25, column 5, F1 over the warning), then leaves
// by a key that stops the run: had the blind input been kept, the run would have gone on.
TEST_F(LargeWindowE2E, InputUnderTheRequestToEnlargeIsDropped) {
    struct Case {
        const char* name;
        std::function<void(TmuxPane&)> open;  // up to the screen, shown
        std::string blind;                    // bytes sent under the request
        const char* shownAgain;               // the screen's text
        const char* leave;                    // keys that stop the run from it
    };
    const std::string proceedClick =
        TmuxPane::mouseReport(0, 25, 5) + TmuxPane::mouseReport(3, 25, 5);
    const Case cases[] = {
        {"a click on the list's Proceed", openNameListEditor, proceedClick, "Delete Name", "M-F5"},
        {"Esc over the list", openNameListEditor, "\x1b", "Delete Name", "M-F5"},
        {"a click on the review's Proceed",
         [](TmuxPane& pane) {
             openNameListEditor(pane);
             pane.send("End DC Escape");
             ASSERT_TRUE(waitForReview(pane)) << pane.capture();
         },
         proceedClick, "Delete Change", "M-F5"},
        {"F1 over the warning",
         [](TmuxPane& pane) {
             ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP")) << pane.capture();
         },
         "\x1bOP", "HAVE YOU MADE A BACK UP", "-l x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxPane pane(std::string(TOLMIR_BINARY) + " " + data);
        ASSERT_NO_FATAL_FAILURE(c.open(pane));
        pane.resize(79, 25);
        ASSERT_TRUE(pane.waitFor("(it is 79 x 25)")) << pane.capture();
        pane.literal(c.blind);
        // A resize the program answers only after it has read what came before it.
        pane.resize(79, 24);
        ASSERT_TRUE(pane.waitFor("(it is 79 x 24)")) << pane.capture();
        EXPECT_EQ(pane.display("#{window_bell_flag}"), "0");
        pane.resize(80, 25);
        ASSERT_TRUE(pane.waitFor(c.shownAgain)) << pane.capture();
        pane.send(c.leave);
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
        // The error signal told that something was dropped.
        EXPECT_EQ(pane.display("#{window_bell_flag}"), "1");
        EXPECT_EQ(snapshot(data), original);
    }
}

// The review stands between a keystroke and the rewrite: a second Esc or the second press
// of a double click on the editor's Proceed (the review's is at the same place), made as a
// hand makes them, does not pass it. The review shows and waits; Alt+F5 then leaves it
// with the database as it was.
TEST_F(StrayInputE2E, TheReviewIsNotPassedByADoubleEscOrADoubleClick) {
    const std::string proceedClick =
        TmuxPane::mouseReport(0, 25, 5) + TmuxPane::mouseReport(3, 25, 5);
    // The second Esc comes once the editor has taken the first: two that reach the program
    // in one read are Alt+Esc, which means nothing anywhere.
    auto editorGone = [](TmuxPane& pane) {
        for (int attempt = 0; attempt < 4000; ++attempt) {
            if (pane.capture().find("Delete Name") == std::string::npos) return;
        }
    };
    struct Case {
        const char* name;
        std::function<void(TmuxPane&)> first;
        std::function<void(TmuxPane&)> second;
    };
    const Case cases[] = {
        {"Esc Esc",
         [&](TmuxPane& pane) {
             pane.send("Escape");
             editorGone(pane);
         },
         [](TmuxPane& pane) { pane.send("Escape"); }},
        {"a double click on Proceed",
         [&](TmuxPane& pane) {
             pane.literal(proceedClick);
             std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a hand's pace
         },
         [&](TmuxPane& pane) { pane.literal(proceedClick); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxPane pane(std::string(TOLMIR_BINARY) + " " + data);
        ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
        pane.send(keysToChosen() + " DC");
        ASSERT_TRUE(pane.waitFor("-" + std::to_string(chosen.count))) << pane.capture();
        c.first(pane);
        c.second(pane);
        ASSERT_TRUE(pane.waitFor("Delete Change")) << pane.capture();
        EXPECT_NE(pane.capture().find(chosen.name), std::string::npos) << pane.capture();
        ASSERT_TRUE(waitForReview(pane)) << pane.capture();
        pane.send("M-F5");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
        EXPECT_NE(pane.capture().find("TOLMIR has stopped processing at your direction."),
                  std::string::npos)
            << pane.capture();
        EXPECT_EQ(snapshot(data), original);
    }
}

// urxvt's keys in the real program: the keypad with Num Lock off moves in the menus (its
// Insert is not the 0 that ends the directory menu), and Alt+F5, which urxvt sends as Esc
// before F5, quits the list without changing the database.
TEST_F(StrayInputE2E, UrxvtsKeypadMovesAndItsAltF5Quits) {
    TmuxPane pane("cd " + dir.path() + " && " + std::string(TOLMIR_BINARY),
                  PaneSettings{"rxvt-unicode-256color", 80, 25, ""});
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP")) << pane.capture();
    pane.send("F1");
    ASSERT_TRUE(pane.waitFor("Where is NAME2.DAT located?")) << pane.capture();
    pane.literal("\033Op\033Or\033Ox\033Oq\033Ow");  // Insert, Down, Up, End, Home
    pane.send("-l 4");
    ASSERT_TRUE(pane.waitFor("Location of NAME2.DAT:")) << pane.capture();
    pane.literal(data);
    pane.send("Enter");
    ASSERT_TRUE(pane.waitFor("Rules to follow in capitalizing")) << pane.capture();
    pane.send("-l 0");
    ASSERT_TRUE(pane.waitFor("Delete Name")) << pane.capture();
    pane.send(keysToChosen() + " DC");
    ASSERT_TRUE(pane.waitFor("-" + std::to_string(chosen.count))) << pane.capture();
    pane.literal("\033\033[15~");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    EXPECT_NE(pane.capture().find("TOLMIR has stopped processing at your direction."),
              std::string::npos)
        << pane.capture();
    EXPECT_EQ(snapshot(data), original);
}

// A paste is text where the program takes text and one key without a meaning elsewhere:
// its line break is never Enter. In the list it opens no editor; in the editor's field it
// is typed without the break. The terminal's paste mode is off again once the program has
// ended (the pane's terminal then echoes a paste as it came).
TEST_F(StrayInputE2E, APastedLineBreakIsNoEnter) {
    TmuxPane pane(std::string(TOLMIR_BINARY) + " " + data);
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    const std::string listed = pane.capture();
    pane.paste("Smith\rJones");
    pane.send(keysToChosen() + " Enter");
    ASSERT_TRUE(pane.waitFor("New Name:")) << pane.capture();
    // Nothing but the editor's line changed: no other name was edited.
    const std::string editing = pane.capture();
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(paneRow(editing, r), paneRow(listed, r)) << r;
    pane.paste("Smith\rJones");
    ASSERT_TRUE(pane.waitFor("New Name: SmithJones")) << pane.capture();
    pane.send("Enter");
    const int row = static_cast<int>(chosen.position) + 1;
    ASSERT_TRUE(pane.waitFor("SmithJones ")) << pane.capture();
    EXPECT_NE(paneRow(pane.capture(), row).find("SmithJones"), std::string::npos) << pane.capture();
    pane.send("M-F5");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    EXPECT_EQ(snapshot(data), original);
    pane.paste("after");
    ASSERT_TRUE(pane.waitFor("after")) << pane.capture();
    EXPECT_EQ(pane.capture().find("[200~"), std::string::npos) << pane.capture();
}

TEST_F(StrayInputE2E, ADirectoryWithLettersBeyondAsciiIsFoundAndNamedAsItIs) {
    const std::string named = dir.makeDirectory("J\xc3\xbcrgen");
    for (const char* file : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) {
        dir.write(std::string("J\xc3\xbcrgen/") + file, original[file]);
    }
    TmuxPane pane("cd " + dir.path() + " && " + std::string(TOLMIR_BINARY),
                  PaneSettings{"tmux-256color", 80, 25, "LC_ALL=C.UTF-8"});
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP")) << pane.capture();
    pane.send("F1");
    ASSERT_TRUE(pane.waitFor("Where is NAME2.DAT located?")) << pane.capture();
    pane.send("-l 4");
    ASSERT_TRUE(pane.waitFor("Location of NAME2.DAT:")) << pane.capture();
    pane.literal(named);
    pane.send("Enter");
    ASSERT_TRUE(pane.waitFor("Rules to follow in capitalizing")) << pane.capture();
    pane.send("-l 0");
    ASSERT_TRUE(pane.waitFor("Delete Name")) << pane.capture();
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    const std::string directory = named.back() == '/' ? named.substr(0, named.size() - 1) : named;
    // The normal terminal wraps the long line at its 80 columns.
    std::string shown = pane.capture();
    std::erase(shown, '\n');
    EXPECT_NE(shown.find("TOLMIR has finished.  Check the results with TAMBO " + directory + "."),
              std::string::npos)
        << pane.capture();
    EXPECT_EQ(snapshot(named).count("NAME2.OLD"), 1u);
}

}  // namespace
}  // namespace tolmir::testing
