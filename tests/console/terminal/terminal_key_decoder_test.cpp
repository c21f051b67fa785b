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

const std::string kUnknown = one(scan::unknown, 0, 0);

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
