// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>

#include "console/console.h"
#include "testing/scripted_console.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;

TEST(ReadLine, EchoesAndHonoursBackspace) {
    ScriptedConsole console;
    console.backend.add({text("Smyth"), key(scan::backspace, 8), key(scan::backspace, 8),
                         key(scan::backspace, 8), text("ith"), key(scan::left),
                         key(scan::enter, 13)});
    setColours(14, 1);
    placeCursor(5, 10, true, 6, 7);

    std::string line;
    EXPECT_TRUE(readLine(&line));
    EXPECT_EQ(line, "Smith");
    EXPECT_EQ(console.row(5), std::string(9, ' ') + "Smith");
    EXPECT_EQ(console.screen().at(5, 14), (Cell{'h', 0x1E}));
    EXPECT_EQ(cursorColumn(), 15);
}

TEST(ReadLine, BackspaceOnAnEmptyLineDoesNothing) {
    ScriptedConsole console;
    console.backend.add({key(scan::backspace, 8), text("a"), key(scan::enter, 13)});
    placeCursor(5, 10, true, 6, 7);
    std::string line;
    EXPECT_TRUE(readLine(&line));
    EXPECT_EQ(line, "a");
    EXPECT_EQ(console.row(5), std::string(9, ' ') + "a");
}

// A pasted directory is typed; its line break does not end the line, Enter does.
TEST(ReadLine, APasteIsTypedWithoutItsLineBreaks) {
    ScriptedConsole console;
    console.backend.add(
        {text("/"), paste("home/Smith\r\n\tdata"), key(scan::backspace, 8), key(scan::enter, 13)});
    placeCursor(5, 10, true, 6, 7);
    std::string line;
    EXPECT_TRUE(readLine(&line));
    EXPECT_EQ(line, "/home/Smithdat");
    EXPECT_EQ(console.backend.bells(), 0);
}

// A stop ends the typing: no key is taken, and the line is not answered.
TEST(ReadLine, GivesUpOnceAStopSignalIsNoted) {
    ScriptedConsole console;
    console.backend.add({text("ab"), key(scan::enter, 13)});
    const std::size_t pending = console.backend.pending();
    noteStopSignal(SIGTERM);
    std::string line;
    EXPECT_FALSE(readLine(&line));
    forgetStopSignal();
    EXPECT_EQ(console.backend.pending(), pending);
}

struct KeyCase {
    const char* name;
    std::uint8_t scanCode, charCode;
    std::string expected;
    int code;
};

class ReadKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReadKeyTest, GivesTheKeyString) {
    const KeyCase& c = GetParam();
    ScriptedConsole console;
    console.backend.add(key(c.scanCode, c.charCode));
    const std::string got = readKey();
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(keyCode(got), c.code);
    EXPECT_EQ(console.backend.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadKeyTest,
    ::testing::Values(KeyCase{"ordinary", 30, 'a', "a", 'a'}, KeyCase{"enter", 28, 13, "\r", 13},
                      KeyCase{"f1", 59, 0, std::string("\0;", 2), 59 * 256},
                      KeyCase{"greyUp", 72, 224, std::string("\0H", 2), 72 * 256},
                      KeyCase{"keypadCharacter224", 0, 224, "\xE0", 224},
                      KeyCase{"ctrlBreak", 0, 0, std::string("\0F", 2), 70 * 256}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ReadKey, NothingWaitingGivesAnEmptyStringAfterShowingTheScreen) {
    ScriptedConsole console;
    console.backend.add({waitTicks(5), text("x")});
    EXPECT_EQ(readKey(), "");
    EXPECT_EQ(console.backend.waitingPresents(), 1);
    std::string got;
    while ((got = readKey()).empty()) {
    }
    EXPECT_EQ(got, "x");
    EXPECT_GE(console.clock.ticks(), 5u);
}

TEST(ReadKey, TakesPointerEventsAheadOfTheKeyIntoThePointerState) {
    ScriptedConsole console;
    platform().pointer.present = true;
    console.backend.add({press(4, 9), text("q")});
    EXPECT_EQ(readKey(), "q");
    EXPECT_EQ(platform().pointer.buttons, 1);
    EXPECT_EQ(platform().pointer.row, 4);
}

TEST(ScriptedBackend, AWaitAfterTheScriptEndsThrowsInsteadOfHanging) {
    ScriptedConsole console;
    console.backend.add(text("a"));
    EXPECT_EQ(readKey(), "a");
    std::string line;
    EXPECT_THROW(readLine(&line), ScriptExhausted);
}

TEST(ScriptedBackend, ALoopThatNeverWaitsIsStoppedToo) {
    ScriptedConsole console;
    InputEvent event;
    EXPECT_THROW(
        {
            for (;;) console.backend.peekEvent(&event, 0);
        },
        ScriptExhausted);
}

TEST(ScriptedBackend, PausesPassOnTheClockWhileTheProgramWaits) {
    ScriptedConsole console;
    console.backend.add({waitTicks(18), text("a")});
    InputEvent event;
    EXPECT_FALSE(console.backend.peekEvent(&event, 0));
    EXPECT_EQ(console.clock.ticks(), 0u);
    int waits = 0;
    while (!console.backend.peekEvent(&event, 10)) ++waits;
    EXPECT_EQ(console.clock.ticks(), 18u);
    EXPECT_GT(waits, 90);  // about a second in 10 ms waits
    EXPECT_EQ(event.key.charCode, 'a');
}

}  // namespace
}  // namespace tolmir
