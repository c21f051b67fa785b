// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
#include "testing/key_forms.h"
#include "testing/scoped_locale.h"

namespace tolmir {
namespace {

struct Key {
    int scan;
    int ch;
    int shift;
};

// The keys of `bytes` when nothing more comes.
std::vector<Key> decode(const std::string& bytes) {
    TerminalKeyDecoder decoder;
    std::vector<KeyEvent> out;
    for (char b : bytes) decoder.byte(static_cast<unsigned char>(b), out);
    decoder.paused(out);
    if (decoder.incomplete()) decoder.giveUp(out);
    std::vector<Key> keys;
    for (const KeyEvent& k : out) keys.push_back({k.scanCode, k.charCode, k.shiftState});
    return keys;
}

std::string describe(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& k : keys) {
        text += "(" + std::to_string(k.scan) + "," + std::to_string(k.ch) + "," +
                std::to_string(k.shift) + ")";
    }
    return text;
}

std::string one(int scan, int ch, int shift) {
    return describe({{scan, ch, shift}});
}

const std::string unknownKeyText = one(scan::unknown, 0, 0);

TEST(TerminalKeyDecoderTest, ModifiedKeysAndAltWithALetterOrDigitGiveTheirPcCodes) {
    std::vector<testing::KeyForm> forms = testing::modifiedKeyForms();
    for (const testing::KeyForm& alt : testing::altKeyForms()) forms.push_back(alt);
    for (const testing::KeyForm& form : forms) {
        EXPECT_EQ(describe(decode(form.bytes)), one(form.scan, form.ch, form.shift))
            << form.bytes.substr(1);
    }
}

TEST(TerminalKeyDecoderTest, OtherFormsOfTheSameKeys) {
    EXPECT_EQ(describe(decode("\033O5A")), one(141, 0, 4));  // an old xterm's Ctrl+Up
    EXPECT_EQ(describe(decode("\033OP")), one(59, 0, 0));
    EXPECT_EQ(describe(decode("\033[11~")), one(59, 0, 0));
    EXPECT_EQ(describe(decode("\033[7~")), one(71, 0, 0));      // rxvt's Home
    EXPECT_EQ(describe(decode("\033[15;3~")), one(108, 0, 8));  // Alt+F5
    EXPECT_EQ(describe(decode("\033[[E")), one(63, 0, 0));      // the Linux console's F5
    EXPECT_EQ(describe(decode("\033[Z")), one(15, 0, 2));       // Shift+Tab
}

TEST(TerminalKeyDecoderTest, OnlyALoneEscIsEsc) {
    EXPECT_EQ(describe(decode("\033")), one(1, 27, 0));
    // Esc that nothing follows, then later a letter: two keys.
    TerminalKeyDecoder decoder;
    std::vector<KeyEvent> out;
    decoder.byte(27, out);
    decoder.paused(out);
    decoder.byte('b', out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].charCode, 27);
    EXPECT_EQ(out[1].charCode, 'b');
}

TEST(TerminalKeyDecoderTest, EverySequenceWithoutAPcKeyIsOneUnknownKey) {
    const char* sequences[] = {
        "\033[1;5E",    "\033[E",        "\033[16~",     "\033[27^",
        "\033[201~",    "\033[1;5u",     "\033[27;5;9~", "\033[?1;2c",
        "\033[<0;3;4M", "\033[9$",       "\033Ol",       "\033O5M",
        "\033\033",     "\033\033[Z",    "\033\033OM",   "\033-",
        "\033\r",       "\033\177",      "\033 ",        "\033[1;99A",
        "\033[M !!",    "\033[[Z",       "\033[1;2;3A",  "\033[99999999999A",
        "\033[2a",      "\033\033[M !!",
    };
    for (const char* bytes : sequences) {
        EXPECT_EQ(describe(decode(bytes)), unknownKeyText) << bytes + 1;
    }
    // Read whole however long; what follows is input of its own.
    EXPECT_EQ(describe(decode("\033[" + std::string(100, '1') + "Ax")),
              unknownKeyText + one(45, 'x', 0));
}

// The forms of rxvt-unicode and st that xterm does not send, byte for byte, each with the PC
// key it is. rxvt sends Alt as an Esc before the whole sequence, its own finals for Shift
// ($), Ctrl (^) and both (@), Shift+F3 ... Shift+F10 numbered on from F12, and the small
// letters for modified arrows. The keypad with Num Lock off in application mode (rxvt and
// st) sends SS3 and a letter: the cursor keys it carries (with Num Lock on it sends digits).
TEST(TerminalKeyDecoderTest, TheFormsOfRxvtAndStGiveTheirPcKeys) {
    struct Row {
        const char* bytes;
        const char* key;
        Key expected;
    };
    const Row rows[] = {
        {"\033\033[15~", "Alt+F5", {108, 0, 8}},
        {"\033\033[11~", "Alt+F1", {104, 0, 8}},
        {"\033\033[24~", "Alt+F12", {140, 0, 8}},
        {"\033\033[A", "Alt+Up", {152, 0, 8}},
        {"\033\033[B", "Alt+Down", {160, 0, 8}},
        {"\033\033[C", "Alt+Right", {157, 0, 8}},
        {"\033\033[D", "Alt+Left", {155, 0, 8}},
        {"\033\033[7~", "Alt+Home", {151, 0, 8}},
        {"\033\033[8~", "Alt+End", {159, 0, 8}},
        {"\033\033[5~", "Alt+PgUp", {153, 0, 8}},
        {"\033\033[6~", "Alt+PgDn", {161, 0, 8}},
        {"\033\033[2~", "Alt+Ins", {162, 0, 8}},
        {"\033\033[3~", "Alt+Del", {163, 0, 8}},
        {"\033\033[a", "Alt+Shift+Up", {152, 0, 10}},
        {"\033\033Od", "Alt+Ctrl+Left", {155, 0, 12}},
        {"\033\033[15^", "Alt+Ctrl+F5", {108, 0, 12}},
        {"\033\033[1;3A", "Alt+Up in xterm's form after an Esc", {152, 0, 8}},
        {"\033\033OP", "Alt+F1 in SS3 form", {104, 0, 8}},
        {"\033\033[[E", "Alt+F5 of the Linux console", {108, 0, 8}},
        {"\033[11^", "Ctrl+F1", {94, 0, 4}},
        {"\033[15^", "Ctrl+F5", {98, 0, 4}},
        {"\033[21^", "Ctrl+F10", {103, 0, 4}},
        {"\033[23^", "Ctrl+F11", {137, 0, 4}},
        {"\033[24^", "Ctrl+F12", {138, 0, 4}},
        {"\033[25~", "Shift+F3", {86, 0, 2}},
        {"\033[26~", "Shift+F4", {87, 0, 2}},
        {"\033[28~", "Shift+F5", {88, 0, 2}},
        {"\033[29~", "Shift+F6", {89, 0, 2}},
        {"\033[31~", "Shift+F7", {90, 0, 2}},
        {"\033[34~", "Shift+F10", {93, 0, 2}},
        {"\033[23$", "Shift+F11", {135, 0, 2}},
        {"\033[24$", "Shift+F12", {136, 0, 2}},
        {"\033[25^", "Ctrl+Shift+F3", {96, 0, 6}},
        {"\033[23@", "Ctrl+Shift+F11", {137, 0, 6}},
        {"\033[a", "Shift+Up", {72, 0, 2}},
        {"\033[b", "Shift+Down", {80, 0, 2}},
        {"\033[c", "Shift+Right", {77, 0, 2}},
        {"\033[d", "Shift+Left", {75, 0, 2}},
        {"\033Oa", "Ctrl+Up", {141, 0, 4}},
        {"\033Ob", "Ctrl+Down", {145, 0, 4}},
        {"\033Oc", "Ctrl+Right", {116, 0, 4}},
        {"\033Od", "Ctrl+Left", {115, 0, 4}},
        {"\033[7$", "Shift+Home", {71, 0, 2}},
        {"\033[8$", "Shift+End", {79, 0, 2}},
        {"\033[2$", "Shift+Ins", {82, 0, 2}},
        {"\033[3$", "Shift+Del", {83, 0, 2}},
        {"\033[7^", "Ctrl+Home", {119, 0, 4}},
        {"\033[8^", "Ctrl+End", {117, 0, 4}},
        {"\033[5^", "Ctrl+PgUp", {132, 0, 4}},
        {"\033[6^", "Ctrl+PgDn", {118, 0, 4}},
        {"\033[2^", "Ctrl+Ins", {146, 0, 4}},
        {"\033[3^", "Ctrl+Del", {147, 0, 4}},
        {"\033[2@", "Ctrl+Shift+Ins", {146, 0, 6}},
        {"\033Ox", "KP_Up", {72, 0, 0}},
        {"\033Or", "KP_Down", {80, 0, 0}},
        {"\033Ot", "KP_Left", {75, 0, 0}},
        {"\033Ov", "KP_Right", {77, 0, 0}},
        {"\033Ow", "KP_Home (ka1)", {71, 0, 0}},
        {"\033Oq", "KP_End (kc1)", {79, 0, 0}},
        {"\033Oy", "KP_Prior (ka3)", {73, 0, 0}},
        {"\033Os", "KP_Next (kc3)", {81, 0, 0}},
        {"\033Op", "KP_Insert", {82, 0, 0}},
        {"\033On", "KP_Delete", {83, 0, 0}},
        {"\033Ou", "KP_Begin (kb2)", {76, 0, 0}},
        {"\033\033Ox", "Alt+KP_Up", {152, 0, 8}},
        {"\033Oj", "KP_Multiply", {55, '*', 0}},
        {"\033Ok", "KP_Add", {78, '+', 0}},
        {"\033Om", "KP_Subtract", {74, '-', 0}},
        {"\033Oo", "KP_Divide", {53, '/', 0}},
        {"\033OM", "KP_Enter", {28, 13, 0}},
        {"\033[1~", "st's Home", {71, 0, 0}},
        {"\033[4~", "st's End", {79, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(describe(decode(row.bytes)),
                  one(row.expected.scan, row.expected.ch, row.expected.shift))
            << row.key;
    }
}

// A bracketed paste is one paste, not keys: its line break is no Enter, and what looks
// like a sequence inside it is text. A paste whose end never comes ends when given up on.
TEST(TerminalKeyDecoderTest, ABracketedPasteIsItsCharactersAndNoKey) {
    struct Row {
        const char* bytes;
        std::vector<Key> pasted;
        std::vector<Key> after;
    };
    const Row rows[] = {
        {"\033[200~Smith\rJones\033[201~x",
         {{31, 'S', 2},
          {50, 'm', 0},
          {23, 'i', 0},
          {20, 't', 0},
          {35, 'h', 0},
          {28, 13, 0},
          {36, 'J', 2},
          {24, 'o', 0},
          {49, 'n', 0},
          {18, 'e', 0},
          {31, 's', 0}},
         {{45, 'x', 0}}},
        {"\033[200~\033[A\t\033[201~", {{1, 27, 0}, {26, '[', 0}, {30, 'A', 2}, {15, 9, 0}}, {}},
        {"\033[200~\033[201~", {}, {}},
        {"\033[200~ab", {{30, 'a', 0}, {48, 'b', 0}}, {}},
    };
    for (const Row& row : rows) {
        TerminalKeyDecoder decoder;
        std::vector<KeyEvent> out;
        std::vector<KeyEvent> pasted;
        bool ended = false;
        std::vector<Key> after;
        for (const char* b = row.bytes; *b != '\0'; ++b) {
            decoder.byte(static_cast<unsigned char>(*b), out);
            // A key curses made of pasted bytes is dropped.
            if (decoder.inPaste()) decoder.cursesKey(KeyEvent{72, 0, 0}, out);
            if (decoder.takePaste(&pasted)) ended = true;
            if (ended) {
                for (const KeyEvent& k : out)
                    after.push_back({k.scanCode, k.charCode, k.shiftState});
            }
            ASSERT_TRUE(ended || out.empty()) << row.bytes + 1;
            out.clear();
        }
        if (!ended) {
            decoder.paused(out);
            EXPECT_TRUE(decoder.inPaste());
            decoder.giveUp(out);
            ASSERT_TRUE(decoder.takePaste(&pasted)) << row.bytes + 1;
        }
        std::vector<Key> keys;
        for (const KeyEvent& k : pasted) keys.push_back({k.scanCode, k.charCode, k.shiftState});
        EXPECT_EQ(describe(keys), describe(row.pasted)) << row.bytes + 1;
        EXPECT_EQ(describe(after), describe(row.after)) << row.bytes + 1;  // typed after it
    }
}

// A string the terminal sends (a palette answer that came after the program stopped asking)
// is no input; Alt with ] and what follows it, which is no such string, are input as typed.
TEST(TerminalKeyDecoderTest, ATerminalsLateAnswerIsNoInput) {
    EXPECT_EQ(describe(decode("\033]4;1;rgb:cdcd/0000/0000\033\\x")), one(45, 'x', 0));
    EXPECT_EQ(describe(decode("\033]4;15;rgb:ff/ff/ff\ax")), one(45, 'x', 0));
    EXPECT_EQ(describe(decode("\033]ab\r")),
              unknownKeyText + one(30, 'a', 0) + one(48, 'b', 0) + one(28, 13, 0));
    EXPECT_EQ(describe(decode("\033]x")), unknownKeyText + one(45, 'x', 0));  // given up on
    EXPECT_EQ(describe(decode("\033]4\033[A")), unknownKeyText + one(5, '4', 0) + one(72, 0, 0));
}

TEST(TerminalKeyDecoderTest, ASequenceCutShortWaitsThenIsOneKey) {
    TerminalKeyDecoder decoder;
    std::vector<KeyEvent> out;
    for (char b : std::string("\033[1;5")) decoder.byte(static_cast<unsigned char>(b), out);
    decoder.paused(out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.incomplete());
    decoder.byte('A', out);  // the rest came after all
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].scanCode, 141);

    out.clear();
    for (char b : std::string("\033[1;")) decoder.byte(static_cast<unsigned char>(b), out);
    decoder.giveUp(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].scanCode, scan::unknown);

    // Esc O alone is Alt with a capital O.
    out.clear();
    decoder.byte(27, out);
    decoder.byte('O', out);
    decoder.paused(out);
    decoder.giveUp(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].scanCode, 24);
    EXPECT_EQ(out[0].shiftState, 10);
}

TEST(TerminalKeyDecoderTest, AControlCharacterBreaksASequenceOff) {
    EXPECT_EQ(describe(decode("\033[1;\r")), unknownKeyText + one(28, 13, 0));
    EXPECT_EQ(describe(decode("\033[1\033[A")), unknownKeyText + one(72, 0, 0));
}

TEST(TerminalKeyDecoderTest, AKeyCursesDecodedAfterAnEscIsThatKeyWithAlt) {
    struct Row {
        KeyEvent decoded;  // by curses, after the Esc
        Key expected;
    };
    const Row rows[] = {
        {{63, 0, 0}, {108, 0, 8}},             // F5: Alt+F5, as urxvt sends it
        {{72, 0, 0}, {152, 0, 8}},             // Up
        {{98, 0, 4}, {108, 0, 12}},            // Ctrl+F5
        {{83, 0, 2}, {163, 0, 10}},            // Shift+Del
        {{108, 0, 8}, {108, 0, 8}},            // Alt+F5 itself
        {{28, 13, 0}, {scan::unknown, 0, 0}},  // Enter: no Alt form the screens know
        {{59, 0, 0}, {104, 0, 8}},
    };
    for (const Row& row : rows) {
        TerminalKeyDecoder decoder;
        std::vector<KeyEvent> out;
        decoder.byte(27, out);
        decoder.cursesKey(row.decoded, out);
        decoder.cursesKey(KeyEvent{72, 0, 0}, out);  // the next key is itself again
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(describe({{out[0].scanCode, out[0].charCode, out[0].shiftState}}),
                  one(row.expected.scan, row.expected.ch, row.expected.shift))
            << int{row.decoded.scanCode};
        EXPECT_EQ(out[1].scanCode, 72);
    }
    // Esc Esc and a key: Alt with Esc, then the key, which means nothing.
    TerminalKeyDecoder decoder;
    std::vector<KeyEvent> out;
    decoder.byte(27, out);
    decoder.byte(27, out);
    decoder.cursesKey(KeyEvent{63, 0, 0}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].scanCode, scan::unknown);
}

TEST(TerminalKeyDecoderTest, CharactersWithoutACodePageFormAreTheUnknownKey) {
    testing::ScopedLocale utf8("C.UTF-8");
    EXPECT_EQ(describe(decode("a\xe2\x82\xac"
                              "b")),
              one(30, 'a', 0) + unknownKeyText + one(48, 'b', 0));
    EXPECT_EQ(describe(decode("\xc3\xbc")), one(0x56, 0x81, 0));  // u with diaeresis
    EXPECT_EQ(describe(decode("\xc5\x91")), unknownKeyText);      // o with double acute
    // A broken character: the unknown key, and the byte that broke it off is read anew.
    EXPECT_EQ(describe(decode("\xc3z")), unknownKeyText + one(44, 'z', 0));
    EXPECT_EQ(describe(decode("\033\xc3\xbc")), unknownKeyText);  // Alt with it
}

TEST(TerminalKeyDecoderTest, BytesTheLocaleCannotReadAreNotLost) {
    testing::ScopedLocale plain("C");
    // A UTF-8 terminal under LANG=C: each byte of the u is the unknown key, and the
    // characters after it stay.
    EXPECT_EQ(describe(decode("a\xc3\xbc"
                              "b")),
              one(30, 'a', 0) + unknownKeyText + unknownKeyText + one(48, 'b', 0));
}

}  // namespace
}  // namespace tolmir
