// SPDX-License-Identifier: GPL-3.0-or-later
// Every modified key, in xterm's forms and in the forms the terminal description names, and
// Alt with every letter and digit, sent through a real tmux pane under each terminal type:
// each is one PC key, and never Esc, Enter or a character.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/terminal/terminal_tmux.h"
#include "testing/key_forms.h"

namespace tolmir::testing {
namespace {

// A key to send and the line it must give; an empty line asks only for an extended key
// other than Esc.
struct Sent {
    std::string name;
    std::string bytes;
    std::string expected;
};

std::vector<Sent> describedForms(const std::string& term) {
    std::vector<Sent> forms;
    for (const KeyForm& form : describedKeyForms(term))
        forms.push_back({form.name, form.bytes, ""});
    return forms;
}

std::vector<Sent> xtermForms() {
    std::vector<Sent> forms;
    for (const KeyForm& form : modifiedKeyForms()) {
        forms.push_back({form.name, form.bytes, form.logLine()});
    }
    for (const KeyForm& form : altKeyForms()) {
        forms.push_back({form.name, form.bytes, form.logLine()});
    }
    return forms;
}

bool isExtendedKey(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    int scan = -1, ch = -1, shift = -1;
    in >> word >> scan >> ch >> shift;
    return word == "key" && scan > 1 && scan != 28 && ch == 0 && shift >= 0;
}

// Sends the keys a batch at a time, each batch followed by "z", and compares the events
// before the z with the keys one for one.
void sendAndCompare(TermcheckPane& pane, const std::vector<Sent>& keys) {
    constexpr std::size_t keysPerBatch = 24;
    const std::string sentinel = "key 44 122 0";
    for (std::size_t start = 0; start < keys.size(); start += keysPerBatch) {
        const std::size_t end = std::min(keys.size(), start + keysPerBatch);
        const std::size_t before = pane.logLines().size();
        std::string bytes;
        for (std::size_t i = start; i < end; ++i) bytes += keys[i].bytes;
        pane.sendBytes(bytes + "z");
        ASSERT_TRUE(pane.waitForLine(sentinel, before)) << "no z after " << keys[start].name;
        const auto lines = pane.logLines();
        std::vector<std::string> events;
        for (std::size_t i = before; i < lines.size() && lines[i] != sentinel; ++i) {
            events.push_back(lines[i]);
        }
        ASSERT_EQ(events.size(), end - start) << "one event per key from " << keys[start].name;
        for (std::size_t i = start; i < end; ++i) {
            const std::string& got = events[i - start];
            if (keys[i].expected.empty()) {
                EXPECT_TRUE(isExtendedKey(got)) << keys[i].name << ": " << got;
            } else {
                EXPECT_EQ(got, keys[i].expected) << keys[i].name;
            }
        }
    }
}

class KeyTableTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyTableTest, EveryModifiedKeyIsOnePcKey) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({std::string("TERM=") + GetParam()});
    ASSERT_TRUE(pane.waitForLine("ready"));
    ASSERT_NO_FATAL_FAILURE(sendAndCompare(pane, xtermForms()));
    const std::vector<Sent> described = describedForms(GetParam());
    EXPECT_GT(described.size(), 10u);
    ASSERT_NO_FATAL_FAILURE(sendAndCompare(pane, described));
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyTableTest,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color",
                                           "linux", "rxvt-unicode-256color", "st-256color"),
                         [](const auto& test) {
                             std::string name = test.param;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

// The keys urxvt and st send that xterm does not, through curses under their own terminal
// types: Alt as an Esc before the whole key (the sequence curses knows then comes as its
// code), rxvt's Ctrl and Shift forms, and the keypad with Num Lock off.
TEST(KeyTableTest, TheKeysOfUrxvtAndStThroughCurses) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const std::vector<Sent> urxvt = {
        {"Alt+F5", "\033\033[15~", "key 108 0 8"},  {"Alt+Up", "\033\033[A", "key 152 0 8"},
        {"Alt+Home", "\033\033[7~", "key 151 0 8"}, {"Alt+Del", "\033\033[3~", "key 163 0 8"},
        {"Ctrl+F5", "\033[15^", "key 98 0 4"},      {"Shift+F3", "\033[25~", "key 86 0 2"},
        {"Shift+F10", "\033[34~", "key 93 0 2"},    {"Shift+F12", "\033[24$", "key 136 0 2"},
        {"Shift+Left", "\033[d", "key 75 0 2"},     {"Ctrl+Left", "\033Od", "key 115 0 4"},
        {"Ctrl+Home", "\033[7^", "key 119 0 4"},    {"KP_Up", "\033Ox", "key 72 0 0"},
        {"KP_Down", "\033Or", "key 80 0 0"},        {"KP_Left", "\033Ot", "key 75 0 0"},
        {"KP_Insert", "\033Op", "key 82 0 0"},      {"KP_End", "\033Oq", "key 79 0 0"},
        {"KP_Next", "\033Os", "key 81 0 0"},        {"KP_Home", "\033Ow", "key 71 0 0"},
        {"KP_Enter", "\033OM", "key 28 13 0"},      {"digit 8", "8", "key 9 56 0"},
    };
    const std::vector<Sent> st = {
        {"Alt+F5", "\033[15;3~", "key 108 0 8"}, {"KP_Up", "\033Ox", "key 72 0 0"},
        {"KP_Down", "\033Or", "key 80 0 0"},     {"KP_Left", "\033Ot", "key 75 0 0"},
        {"KP_Insert", "\033[2~", "key 82 0 0"},  {"KP_End", "\033[4~", "key 79 0 0"},
        {"Home", "\033[1~", "key 71 0 0"},       {"digit 2", "2", "key 3 50 0"},
    };
    for (const auto& [term, keys] :
         {std::pair{"rxvt-unicode-256color", urxvt}, std::pair{"st-256color", st}}) {
        SCOPED_TRACE(term);
        TermcheckPane pane({std::string("TERM=") + term});
        ASSERT_TRUE(pane.waitForLine("ready"));
        ASSERT_NO_FATAL_FAILURE(sendAndCompare(pane, keys));
    }
}

}  // namespace
}  // namespace tolmir::testing
