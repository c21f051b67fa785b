// SPDX-License-Identifier: GPL-3.0-or-later
// EDITS as the user may hand it over: from a pipe, of any size, in the encodings Windows
// editors save, with lines that would change a name unasked. Every refusal names its line
// and leaves both directories as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_database.h"
#include "testing/rotation_database.h"

namespace tolmir::testing {
namespace {

class EditsInputTest : public GeneratedDatabase {
  protected:
    void SetUp() override {
        generate({"--seed", "1", "--names", "8", "--individuals", "10", "--marriages", "4"});
        dataBefore = snapshot(data);
        outBefore = snapshot(out);
    }

    // A refused run: exit 1, `message` said, nothing written anywhere.
    void expectRefused(const ProgramResult& r, const std::string& message) {
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(data), dataBefore);
        EXPECT_EQ(snapshot(out), outBefore);
    }

    ProgramResult applyFile(const std::string& text, std::vector<std::string> more = {}) {
        writeEdits(text);
        std::vector<std::string> args = {"--apply", edits, "--output", out};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(data);
        return runTolmir(args);
    }

    // What a run wrote to out/, its report without the time and the place of the run:
    // two runs a second apart write the same.
    DirectorySnapshot written() {
        DirectorySnapshot files = snapshot(out);
        const auto report = files.find("TOLMIR.RPT");
        if (report != files.end()) report->second = reportWithoutTimeAndPlace(report->second);
        return files;
    }

    // An empty out/ again, for the next run.
    void freshOut() {
        std::filesystem::remove_all(out);
        dir.makeDirectory("out");
        outBefore = snapshot(out);
    }

    DirectorySnapshot dataBefore, outBefore;
};

// Input without end is bounded: a line without end by its 4,096 bytes, a stream of short
// lines by the file's 64 MB. The address space is limited so that a reader that kept it
// all fails at once rather than taking the machine's memory.
TEST_F(EditsInputTest, EndlessInputIsRefusedAtItsBound) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"ulimit -v 600000; \"$1\" --apply /dev/zero --output \"$2\" \"$3\"",
         "/dev/zero line 1: the line is longer than 4,096 bytes"},
        {"ulimit -v 600000; yes '# a comment' | \"$1\" --apply - --output \"$2\" \"$3\"",
         "standard input is larger than 64 MB (67,108,864 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        expectRefused(runShell(c.script, {TOLMIR_BINARY, out, data}), c.message);
    }
}

TEST_F(EditsInputTest, ALineOf4096BytesIsReadAndOneMoreIsRefused) {
    const std::string comment = "#" + std::string(4095, 'x');
    ProgramResult r = applyFile(comment + "\r\ndelete\tNobody\n");
    expectRefused(r, edits + " line 2: delete Nobody: no name in the list equals");
    r = applyFile("\n" + comment + "x\ndelete\tNobody\n");
    expectRefused(r, edits + " line 2: the line is longer than 4,096 bytes");
}

// Each of these would have changed a name the user did not ask for, or been refused with
// a message that was no help.
TEST_F(EditsInputTest, LinesThatWouldChangeANameUnaskedAreRefusedWithTheirLine) {
    const struct {
        std::string edits;
        std::string message;
    } cases[] = {
        {"delete\t#2\nedit\t#3\tA Very Long Surname\n",
         " line 2: edit #3 to A Very Long Surname: the new text has 19 characters, and a name "
         "holds at most 16"},
        // The glyphs of codes 9 and 10 would split the line or put a line end in a name.
        {"edit\t#3\tX\xE2\x97\x8BY\n",
         " line 1: the character \xE2\x97\x8B (U+25CB) at byte 10 of the line becomes the "
         "control code 0x09, which a name cannot hold"},
        {"#\nedit\t#3\tX\xE2\x97\x99Y\n",
         " line 2: the character \xE2\x97\x99 (U+25D9) at byte 10 of the line becomes the "
         "control code 0x0A"},
        {std::string("delete\tDa\0vis\n", 14),
         " line 1: the character U+0000 at byte 10 of the line becomes the control code 0x00"},
        {"edit\t#3\tX\x7FY\n", " line 1: the character U+007F at byte 10"},
        {"edit\t#3\t#09\n",
         " line 1: edit #3 to #09: the list has no position 09 (it holds 1 to 8)"},
        {"delete\t#0000\n",
         " line 1: delete #0000: the list has no position 0000 (it holds 1 to 8)"},
        {"delete\t#00000000000000000009\n",
         " line 1: delete #00000000000000000009: the list has no position 00000000000000000009 "
         "(it holds 1 to 8)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edits);
        expectRefused(applyFile(c.edits), edits + c.message);
    }
}

// A long NAME is echoed in 40 characters, and a control code as \xNN, so that the message
// is short and whole.
TEST_F(EditsInputTest, EchoedInputIsShortAndShowsControlCodes) {
    const std::string longName(4000, 'x');
    ProgramResult r = applyFile("delete\t" + longName + "\n");
    const std::string shown = std::string(40, 'x') + "...";
    expectRefused(r, "line 1: delete " + shown + ": no name in the list equals \"" + shown + "\"");
    EXPECT_LT(r.err.size(), 1000u) << r.err;
    r = applyFile(std::string("del\0ete\tDavis\n", 14), {"--encoding", "cp437"});
    expectRefused(r, edits + " line 1: byte 0x00 at byte 4 of the line becomes the control code");
    r = applyFile("delete\x01\n", {"--encoding", "cp437"});
    expectRefused(r, edits + " line 1: byte 0x01 at byte 7");
}

TEST_F(EditsInputTest, PositionsTakeLeadingZeros) {
    ProgramResult r = applyFile("delete\t#0000000004\nedit\t#002\t#000000000000000007\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const DirectorySnapshot zeros = written();
    freshOut();
    r = applyFile("delete\t#4\nedit\t#2\t#7\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(written(), zeros);
}

// Latin letters beyond ASCII, as UTF-8, Windows-1252 and UTF-16 of either order (with the
// byte-order mark Windows editors write) give the same files; without --encoding, a
// Windows-1252 file is refused with the advice that fits it.
TEST_F(EditsInputTest, Windows1252AndUtf16GiveTheFilesOfUtf8) {
    // Every character here is below U+0100: ISO-8859-1 and UTF-16 are its code widened.
    const std::string latin1 = "edit\t#2\tM\xFCller\r\nedit\t#3\t\xC5str\xF6m\r\ndelete\t#5\r\n";
    std::string utf8, little = "\xFF\xFE", big = "\xFE\xFF";
    for (char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (b >> 6));
            utf8 += static_cast<char>(0x80 | (b & 0x3F));
        }
        little += {c, '\0'};
        big += {'\0', c};
    }
    ASSERT_EQ(applyFile(utf8).exitCode, 0);
    const DirectorySnapshot wanted = written();
    EXPECT_NE(wanted.at("NAME2.DAT").find("M\x81ller"), std::string::npos);
    freshOut();

    ProgramResult r = applyFile(latin1);
    expectRefused(r, edits +
                         " line 1: byte 0xFC at byte 10 of the line is not UTF-8 (for a file "
                         "saved by a Windows editor give --encoding windows-1252)");
    EXPECT_EQ(r.err.find("cp437"), std::string::npos) << r.err;

    const struct {
        std::string text;
        std::vector<std::string> options;
    } same[] = {
        {latin1, {"--encoding", "windows-1252"}},
        {latin1, {"--encoding", "latin-1"}},
        {little, {}},
        {big, {}},
        {little, {"--encoding", "windows-1252"}},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.options.empty() ? "UTF-16" : c.options[1]);
        freshOut();
        r = applyFile(c.text, c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(written(), wanted);
    }
    // Half a character at the end, or half a surrogate pair, is no UTF-16.
    freshOut();
    expectRefused(applyFile(little + "x"), " line 4: the file ends within a UTF-16 character");
    expectRefused(applyFile(little + std::string("\x00\xD8\n\x00", 4)),
                  " line 4: a UTF-16 surrogate stands out of its pair");
}

TEST_F(EditsInputTest, StandardInputGivesTheFilesOfTheFile) {
    const std::string actions = "edit\t#2\tSmythe\ndelete\t#5\n";
    ASSERT_EQ(applyFile(actions).exitCode, 0);
    const DirectorySnapshot wanted = written();
    freshOut();
    ProgramResult r = runShell("printf '%s' \"$4\" | \"$1\" --apply - --output \"$2\" \"$3\"",
                               {TOLMIR_BINARY, out, data, actions});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(written(), wanted);
    r = runShell("printf 'delete\\tNobody\\n' | \"$1\" --apply - --output \"$2\" \"$3\"",
                 {TOLMIR_BINARY, out, data});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("standard input line 1: delete Nobody: no name"), std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace tolmir::testing
