// Every modified key, in xterm's forms and in the forms the terminal description names, and
// Alt with every letter and digit, sent through a real tmux pane under each terminal type:
// each is one PC key, and never Esc, Enter or a character.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/terminal/terminal_tmux.h"
#include "console/terminal/xterm_key_forms.h"

namespace tolmir::testing {
namespace {

// A key to send and the line it must give; an empty line asks only for an extended key
// other than Esc.
struct Sent {
    std::string name;
    std::string bytes;
    std::string expected;
};

std::string unescapeTerminfo(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '^' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == '?' ? '\177' : static_cast<char>(next & 0x1F);
        } else if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            switch (next) {
                case 'E':
                case 'e':
                    out += '\033';
                    break;
                case 's':
                    out += ' ';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    out += next;  // \\ \, \^ \:
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The description's key capabilities that send an escape sequence, but for what is no
// modified key of the cursor block or a function key: the mouse, keypad Enter and the
// keypad's other keys (which type their characters), focus reports.
std::vector<Sent> terminfoForms(const std::string& term) {
    static const std::set<std::string> kSkipped = {"kmous", "kent", "ka1",   "ka2", "ka3",
                                                   "kb1",   "kb2",  "kb3",   "kc1", "kc2",
                                                   "kc3",   "kxIN", "kxOUT", "kbs"};
    std::istringstream lines(runCommand({"infocmp", "-1", "-x", term}));
    std::vector<Sent> forms;
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (line.size() < 3 || line[0] != '\t' || line[1] != 'k' || equals == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(1, equals - 1);
        if (kSkipped.count(name) != 0 || name.rfind("kp", 0) == 0) continue;
        std::string value = line.substr(equals + 1);
        if (!value.empty() && value.back() == ',') value.pop_back();
        const std::string bytes = unescapeTerminfo(value);
        if (bytes.size() < 2 || bytes[0] != '\033') continue;
        forms.push_back({name, bytes, ""});
    }
    return forms;
}

std::vector<Sent> xtermForms() {
    std::vector<Sent> forms;
    for (const KeyForm& form : modifiedKeyForms()) {
        forms.push_back({form.bytes.substr(1), form.bytes, form.logLine()});
    }
    for (const KeyForm& form : altKeyForms()) {
        forms.push_back({"Alt " + form.bytes.substr(1), form.bytes, form.logLine()});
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
    const std::vector<Sent> described = terminfoForms(GetParam());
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
