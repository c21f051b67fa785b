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
    constexpr std::size_t kBatch = 24;
    const std::string sentinel = "key 44 122 0";
    for (std::size_t start = 0; start < keys.size(); start += kBatch) {
        const std::size_t end = std::min(keys.size(), start + kBatch);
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
                                           "linux"),
                         [](const auto& test) {
                             std::string name = test.param;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace tolmir::testing
