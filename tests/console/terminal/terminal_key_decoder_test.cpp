#include "console/terminal/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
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

const std::string kUnknown = one(scan::unknown, 0, 0);

// xterm's modifier parameters and the shift states they give: Shift 2, Alt 8, Ctrl 4.
struct Modifier {
    int parameter;
    int shift;
};
constexpr Modifier kModifiers[] = {{2, 2}, {3, 8}, {4, 10}, {5, 4}, {6, 6}, {7, 12}, {8, 14}};

// The PC codes of a cursor key: plain (also with Shift), with Ctrl, with Alt.
struct CursorCase {
    std::string form;  // the sequence with %d for the modifier parameter
    int plain, ctrl, alt;
};

std::string withModifier(std::string form, int parameter) {
    form.replace(form.find("%d"), 2, std::to_string(parameter));
    return form;
}

int expectedScan(const CursorCase& c, int shift) {
    if (shift & 8) return c.alt;
    if (shift & 4) return c.ctrl;
    return c.plain;
}

TEST(TerminalKeyDecoderTest, ModifiedCursorKeysGiveTheirPcCodes) {
    const CursorCase cases[] = {
        {"\033[1;%dA", 72, 141, 152}, {"\033[1;%dB", 80, 145, 160}, {"\033[1;%dD", 75, 115, 155},
        {"\033[1;%dC", 77, 116, 157}, {"\033[1;%dH", 71, 119, 151}, {"\033[1;%dF", 79, 117, 159},
        {"\033[5;%d~", 73, 132, 153}, {"\033[6;%d~", 81, 118, 161}, {"\033[2;%d~", 82, 146, 162},
        {"\033[3;%d~", 83, 147, 163}, {"\033[1;%d~", 71, 119, 151}, {"\033[4;%d~", 79, 117, 159},
        {"\033O%dA", 72, 141, 152},
    };
    for (const CursorCase& c : cases) {
        for (const Modifier& m : kModifiers) {
            const std::string bytes = withModifier(c.form, m.parameter);
            EXPECT_EQ(describe(decode(bytes)), one(expectedScan(c, m.shift), 0, m.shift))
                << c.form << " " << m.parameter;
        }
    }
}

TEST(TerminalKeyDecoderTest, FunctionKeysInEveryFormGiveTheirPcCodes) {
    // F1-F12 with Shift, Ctrl and Alt.
    const char* forms[] = {"\033[1;%dP",  "\033[1;%dQ",  "\033[1;%dR",  "\033[1;%dS",
                           "\033[15;%d~", "\033[17;%d~", "\033[18;%d~", "\033[19;%d~",
                           "\033[20;%d~", "\033[21;%d~", "\033[23;%d~", "\033[24;%d~"};
    for (int n = 1; n <= 12; ++n) {
        const int shifted = n <= 10 ? 83 + n : 124 + n;
        const int ctrl = n <= 10 ? 93 + n : 126 + n;
        const int alt = n <= 10 ? 103 + n : 128 + n;
        for (const Modifier& m : kModifiers) {
            const int scan = (m.shift & 8) ? alt : (m.shift & 4) ? ctrl : shifted;
            EXPECT_EQ(describe(decode(withModifier(forms[n - 1], m.parameter))),
                      one(scan, 0, m.shift))
                << "F" << n << " " << m.parameter;
        }
    }
    EXPECT_EQ(describe(decode("\033OP")), one(59, 0, 0));
    EXPECT_EQ(describe(decode("\033[11~")), one(59, 0, 0));
    EXPECT_EQ(describe(decode("\033[15;3~")), one(108, 0, 8));  // Alt+F5
    EXPECT_EQ(describe(decode("\033[[E")), one(63, 0, 0));      // the Linux console's F5
}

TEST(TerminalKeyDecoderTest, AltWithALetterOrADigitIsThePcAltCode) {
    const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
    const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                         33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char small = letters[i];
        const char capital = static_cast<char>(small - 'a' + 'A');
        EXPECT_EQ(describe(decode(std::string("\033") + small)), one(scans[i], 0, 8)) << small;
        EXPECT_EQ(describe(decode(std::string("\033") + capital)), one(scans[i], 0, 10)) << capital;
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        EXPECT_EQ(describe(decode(std::string("\033") + digit)), one(120 + digit - '1', 0, 8));
    }
    EXPECT_EQ(describe(decode("\0330")), one(129, 0, 8));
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
        "\033[1;5E",    "\033[E",     "\033[25~",      "\033[29~",
        "\033[200~",    "\033[1;5u",  "\033[27;5;9~",  "\033[?1;2c",
        "\033[<0;3;4M", "\033[2$",    "\033Ol",        "\033O5M",
        "\033\033",     "\033\033[A", "\033\033[1;3A", "\033-",
        "\033\r",       "\033\177",   "\033 ",         "\033[1;99A",
        "\033[M !!",    "\033[[Z",    "\033[1;2;3A",   "\033[99999999999A",
    };
    for (const char* bytes : sequences) {
        EXPECT_EQ(describe(decode(bytes)), kUnknown) << bytes + 1;
    }
    // Read whole however long; what follows is input of its own.
    EXPECT_EQ(describe(decode("\033[" + std::string(100, '1') + "Ax")), kUnknown + one(45, 'x', 0));
}

TEST(TerminalKeyDecoderTest, KeypadInApplicationModeTypesItsCharacters) {
    EXPECT_EQ(describe(decode("\033Oq")), one(79, '1', 0));
    EXPECT_EQ(describe(decode("\033Ow")), one(71, '7', 0));
    EXPECT_EQ(describe(decode("\033Ok")), one(78, '+', 0));
    EXPECT_EQ(describe(decode("\033OM")), one(28, 13, 0));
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
    EXPECT_EQ(describe(decode("\033[1;\r")), kUnknown + one(28, 13, 0));
    EXPECT_EQ(describe(decode("\033[1\033[A")), kUnknown + one(72, 0, 0));
}

TEST(TerminalKeyDecoderTest, AKeyCursesDecodedAfterAnEscMeansNothing) {
    TerminalKeyDecoder decoder;
    std::vector<KeyEvent> out;
    decoder.byte(27, out);
    decoder.cursesKey(KeyEvent{108, 0, 8}, out);  // Esc, then Alt+F5 at once
    decoder.cursesKey(KeyEvent{72, 0, 0}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].scanCode, scan::unknown);
    EXPECT_EQ(out[1].scanCode, 72);
}

TEST(TerminalKeyDecoderTest, CharactersWithoutACodePageFormAreTheUnknownKey) {
    testing::ScopedLocale utf8("C.UTF-8");
    EXPECT_EQ(describe(decode("a\xe2\x82\xac"
                              "b")),
              one(30, 'a', 0) + kUnknown + one(48, 'b', 0));
    EXPECT_EQ(describe(decode("\xc3\xbc")), one(0x56, 0x81, 0));  // u with diaeresis
    EXPECT_EQ(describe(decode("\xc5\x91")), kUnknown);            // o with double acute
    // A broken character: the unknown key, and the byte that broke it off is read anew.
    EXPECT_EQ(describe(decode("\xc3z")), kUnknown + one(44, 'z', 0));
    EXPECT_EQ(describe(decode("\033\xc3\xbc")), kUnknown);  // Alt with it
}

TEST(TerminalKeyDecoderTest, BytesTheLocaleCannotReadAreNotLost) {
    testing::ScopedLocale plain("C");
    // A UTF-8 terminal under LANG=C: each byte of the u is the unknown key, and the
    // characters after it stay.
    EXPECT_EQ(describe(decode("a\xc3\xbc"
                              "b")),
              one(30, 'a', 0) + kUnknown + kUnknown + one(48, 'b', 0));
}

}  // namespace
}  // namespace tolmir
