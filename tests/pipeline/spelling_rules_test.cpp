// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/spelling_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/data_directory.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

// The flags stand in the order first letter, Mc, Mac, accents. Those left out are off, so `all`
// still leaves accented letters alone, and a case that needs them small has to name the fourth
// flag.
constexpr SpellingRules none{};
constexpr SpellingRules first{true, false, false};
constexpr SpellingRules mc{false, true, false};
constexpr SpellingRules mac{false, false, true};
constexpr SpellingRules all{true, true, true};
constexpr SpellingRules accents{false, false, false, true};
constexpr SpellingRules firstAccents{true, false, false, true};

struct SpellingCase {
    // Bytes of code page 437. In the cases below a literal is cut in two after a hex escape when
    // the next letter is one of A to F, since the escape would otherwise take that letter in as
    // another digit.
    const char* name;
    SpellingRules rules;
    // The order matters: with {"VAN", "van"} both entries match the start of VAN BERG and the
    // first one gives the spelling, so the result is "VAN Berg".
    std::vector<std::string> prefixes;
    const char* expected;
};

class SpellingRulesTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(SpellingRulesTest, Respells) {
    const SpellingCase& c = GetParam();
    // The prefix list is built with the same letter handling as the rules. With accents on, the
    // prefix "\x86" "f" matches "\x8f" "F" and respells it; with accents off the two bytes differ,
    // no prefix matches, and the name keeps its capital.
    EXPECT_EQ(applySpellingRules(c.name, c.rules, PrefixList(c.prefixes, c.rules.letters())),
              c.expected)
        << "name \"" << c.name << "\"";
}

// A small letter after a separator is made a capital while the very first letter is left alone, so
// st.john becomes st.John. With {"van", "van der"}, VAN DER BERG is looked up at its first blank
// as VAN and at its second as VAN DER, and the longer match leaves both words small. VANDER BERG
// doesn't match "van", because the start is compared as a whole. MC is too short for any change
// and stays MC, while MAC has three letters and becomes Mac, with nothing after it to make a
// capital.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpellingRulesTest,
    ::testing::Values(
        // The first character keeps its case unless the rule says otherwise.
        SpellingCase{"SMITH", none, {}, "Smith"}, SpellingCase{"smith", none, {}, "smith"},
        SpellingCase{"smith", first, {}, "Smith"}, SpellingCase{"SMITH   ", none, {}, "Smith"},
        // One and two characters skip the small-letter step, whatever the rules.
        SpellingCase{"DU", all, {}, "DU"}, SpellingCase{"le", all, {}, "le"},
        SpellingCase{"x", first, {}, "x"}, SpellingCase{"", all, {}, ""},
        SpellingCase{"     ", all, {}, ""},
        // A blank starts a word; leading blanks stay.
        SpellingCase{"VAN DER BERG", none, {}, "Van Der Berg"},
        SpellingCase{" SMITH", none, {}, " Smith"}, SpellingCase{"LA  CRUZ", none, {}, "La  Cruz"},
        // The prefix list respells the start before each blank, compared whole.
        SpellingCase{"VAN DER BERG", none, {"van", "van der"}, "van der Berg"},
        SpellingCase{"VAN DER BERG", none, {"van der"}, "van der Berg"},
        SpellingCase{"DE LA CRUZ", first, {"de la"}, "de la Cruz"},
        SpellingCase{"VANDER BERG", none, {"van"}, "Vander Berg"},
        SpellingCase{"VAN BERG", none, {"VAN", "van"}, "VAN Berg"},
        SpellingCase{"VAN BERG", none, {"van "}, "Van Berg"},
        // Separators, and the apostrophe that is none.
        SpellingCase{"SMITH-JONES", none, {}, "Smith-Jones"},
        SpellingCase{"O'BRIEN", none, {}, "O'brien"}, SpellingCase{"(SMITH)", none, {}, "(Smith)"},
        SpellingCase{"A.B,C/D?E[F]G\"H", none, {}, "A.B,C/D?E[F]G\"H"},
        SpellingCase{"st.john", none, {}, "st.John"}, SpellingCase{"SMITH-", none, {}, "Smith-"},
        // Only the first joining word of each kind is made small.
        SpellingCase{"ISLE OF MAN", none, {}, "Isle of Man"},
        SpellingCase{"ISLE OF MAN OF WAR", none, {}, "Isle of Man Of War"},
        SpellingCase{"JOHN AND MARY OR ANN", none, {}, "John and Mary or Ann"},
        SpellingCase{"OF MAN", none, {}, "Of Man"},
        // Mc and Mac.
        SpellingCase{"MCDONALD", none, {}, "Mcdonald"},
        SpellingCase{"MCDONALD", mc, {}, "McDonald"}, SpellingCase{"mcdonald", mc, {}, "mcDonald"},
        SpellingCase{"MCDONALD", mac, {}, "Mcdonald"}, SpellingCase{"MC", mc, {}, "MC"},
        SpellingCase{"MCX", mc, {}, "McX"}, SpellingCase{"MACHIN", mac, {}, "MacHin"},
        SpellingCase{"MACHIN", mc, {}, "Machin"}, SpellingCase{"MAC", mac, {}, "Mac"},
        SpellingCase{"MACDONALD", all, {}, "MacDonald"},
        // Bytes that are no letters a to z pass through as they are.
        SpellingCase{"M\x9aLLER", none, {}, "M\x9aller"},
        SpellingCase{"\xc9MILE", first, {}, "\xc9mile"}));

// Names typed in capitals, in code page 437: without accents only A to Z are made small;
// with them the accented capitals too, but not an accented small letter whose capital
// the code page lacks (the i of GARCiA).
INSTANTIATE_TEST_SUITE_P(
    Accents, SpellingRulesTest,
    ::testing::Values(
        SpellingCase{"M\x9aLLER", accents, {}, "M\x81ller"},  // MÜLLER: Müller
        SpellingCase{"B\x8e"
                     "CKER",
                     none,
                     {},
                     "B\x8e"
                     "cker"},  // BÄCKER: BÄcker
        SpellingCase{"B\x8e"
                     "CKER",
                     accents,
                     {},
                     "B\x84"
                     "cker"},                                       // Bäcker
        SpellingCase{"\x8fSTR\x99M", none, {}, "\x8fstr\x99m"},     // ÅSTRÖM: ÅstrÖm
        SpellingCase{"\x8fSTR\x99M", accents, {}, "\x8fstr\x94m"},  // Åström
        SpellingCase{"ACU\xa5"
                     "A",
                     none,
                     {},
                     "Acu\xa5"
                     "a"},  // ACUÑA: AcuÑa
        SpellingCase{"ACU\xa5"
                     "A",
                     accents,
                     {},
                     "Acu\xa4"
                     "a"},  // Acuña
        SpellingCase{"\x80"
                     "ELIK",
                     none,
                     {},
                     "\x80"
                     "elik"},  // ÇELIK: Çelik
        SpellingCase{"\x80"
                     "ELIK",
                     accents,
                     {},
                     "\x80"
                     "elik"},
        SpellingCase{"\x99ZT\x9aRK", none, {}, "\x99zt\x9ark"},     // ÖZTÜRK: ÖztÜrk
        SpellingCase{"\x99ZT\x9aRK", accents, {}, "\x99zt\x81rk"},  // Öztürk
        SpellingCase{"GARC\xa1"
                     "A",
                     none,
                     {},
                     "Garc\xa1"
                     "a"},  // GARCíA: García
        SpellingCase{"GARC\xa1"
                     "A",
                     accents,
                     {},
                     "Garc\xa1"
                     "a"},
        SpellingCase{"\x94"
                     "berg",
                     first,
                     {},
                     "\x94"
                     "berg"},  // öberg stays small
        SpellingCase{"\x94"
                     "berg",
                     firstAccents,
                     {},
                     "\x99"
                     "berg"},  // Öberg
        SpellingCase{"M\x81LLER-\x81"
                     "BEL",
                     accents,
                     {},
                     "M\x81ller-\x9a"
                     "bel"},
        SpellingCase{"MC\x81LLER", SpellingRules{false, true, false, true}, {}, "Mc\x9aller"},
        // The prefix list compares the accented letters without regard to case as well.
        SpellingCase{"\x8f"
                     "F STR\x99M",
                     accents,
                     {"\x86"
                      "f"},
                     "\x86"
                     "f Str\x94m"},
        SpellingCase{"\x8f"
                     "F STR\x99M",
                     none,
                     {"\x86"
                      "f"},
                     "\x8f"
                     "f Str\x99m"}));

TEST(PrefixListTest, ReadsCrLfAndLfLinesAndKeepsTheFirstMatch) {
    testing::TempDir dir;
    // The text mixes both line endings, repeats van in capitals and ends without a line end, so
    // the last line has to count as well.
    dir.write("TOLMIR.PFX", std::string("van\r\nde la\nVAN\r\nvan der"));
    DataDirectory data(systemFileSystem(), dir.path());
    PrefixList list;
    ASSERT_TRUE(PrefixList::read(data, &list));
    // find answers nullptr when nothing matches, so each result is checked before it is read
    // through.
    ASSERT_NE(list.find("VAN"), nullptr);
    // The spelling comes from the file, not from the argument: the earlier line "van" wins over
    // the later "VAN", even when asked for as VAN.
    EXPECT_EQ(*list.find("VAN"), "van");
    ASSERT_NE(list.find("De La"), nullptr);
    EXPECT_EQ(*list.find("De La"), "de la");
    ASSERT_NE(list.find("VAN DER"), nullptr);
    EXPECT_EQ(*list.find("VAN DER"), "van der");
    // DE is just the beginning of "de la", and an entry matches as a whole or not at all.
    EXPECT_EQ(list.find("DE"), nullptr);
}

TEST(PrefixListTest, FoundWithoutRegardToCaseOfTheFileName) {
    testing::TempDir dir;
    dir.write("tolmir.pfx", std::string("van\r\n"));
    DataDirectory data(systemFileSystem(), dir.path());
    PrefixList list;
    ASSERT_TRUE(PrefixList::read(data, &list));
    // The entry has to arrive without its line end, or the start "VAN" would not match it and the
    // name would come out as "Van Berg".
    EXPECT_EQ(applySpellingRules("VAN BERG", none, list), "van Berg");
}

TEST(PrefixListTest, MissingFileGivesAnEmptyList) {
    testing::TempDir dir;
    DataDirectory data(systemFileSystem(), dir.path());
    // Starts with an entry, so the test also shows that read clears what the list held before. A
    // missing file counts as success, since having prefixes is optional.
    PrefixList list({"old"});
    ASSERT_TRUE(PrefixList::read(data, &list));
    EXPECT_TRUE(list.empty());
}

TEST(PrefixListTest, ReadFailureNamesTheFile) {
    testing::TempDir dir;
    dir.write("TOLMIR.PFX", std::string("van\r\n"));
    testing::FaultFileSystem fs(systemFileSystem());
    DataDirectory data(fs, dir.path());
    PrefixList list;
    // A first run without failures, made to record which file operations a read consists of and in
    // what order.
    ASSERT_TRUE(PrefixList::read(data, &list));
    // Fail each read of the file in turn.
    const std::vector<std::string> log = fs.operations();
    int tried = 0;
    for (std::size_t k = 0; k < log.size(); ++k) {
        // rfind with position 0 tests whether the entry starts with the word. Other operations are
        // passed over, as the test is about opening and reading.
        if (log[k].rfind("readAt", 0) != 0 && log[k].rfind("openRead", 0) != 0) continue;
        ++tried;
        // A fresh file system for each try starts its count of operations again, so operation k +
        // 1 is the one logged at index k. failAt counts from 1, the log from 0.
        testing::FaultFileSystem failing(systemFileSystem());
        failing.failAt(static_cast<long>(k + 1));
        DataDirectory faulty(failing, dir.path());
        Status s = PrefixList::read(faulty, &list);
        ASSERT_FALSE(s) << log[k];
        EXPECT_NE(s.message().find("TOLMIR.PFX"), std::string::npos) << s.message();
    }
    // Guards the loop itself: if the log named its operations differently, nothing would be tried
    // and the checks inside would pass without having run.
    EXPECT_EQ(tried, 2);
}

}  // namespace
}  // namespace tolmir
