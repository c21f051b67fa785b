#include "pipeline/spelling_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/data_directory.h"
#include "util/file_system.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

constexpr SpellingRules none{};
constexpr SpellingRules first{true, false, false};
constexpr SpellingRules mc{false, true, false};
constexpr SpellingRules mac{false, false, true};
constexpr SpellingRules all{true, true, true};

struct SpellingCase {
    const char* name;
    SpellingRules rules;
    std::vector<std::string> prefixes;
    const char* expected;
};

class SpellingRulesTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(SpellingRulesTest, Respells) {
    const SpellingCase& c = GetParam();
    EXPECT_EQ(applySpellingRules(c.name, c.rules, PrefixList(c.prefixes)), c.expected)
        << "name \"" << c.name << "\"";
}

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

TEST(PrefixListTest, ReadsCrLfAndLfLinesAndKeepsTheFirstMatch) {
    testing::TempDir dir;
    dir.write("TOLMIR.PFX", std::string("van\r\nde la\nVAN\r\nvan der"));
    DataDirectory data(systemFileSystem(), dir.path());
    PrefixList list;
    ASSERT_TRUE(PrefixList::read(data, &list));
    ASSERT_NE(list.find("VAN"), nullptr);
    EXPECT_EQ(*list.find("VAN"), "van");
    ASSERT_NE(list.find("De La"), nullptr);
    EXPECT_EQ(*list.find("De La"), "de la");
    ASSERT_NE(list.find("VAN DER"), nullptr);
    EXPECT_EQ(*list.find("VAN DER"), "van der");
    EXPECT_EQ(list.find("DE"), nullptr);
}

TEST(PrefixListTest, FoundWithoutRegardToCaseOfTheFileName) {
    testing::TempDir dir;
    dir.write("tolmir.pfx", std::string("van\r\n"));
    DataDirectory data(systemFileSystem(), dir.path());
    PrefixList list;
    ASSERT_TRUE(PrefixList::read(data, &list));
    EXPECT_EQ(applySpellingRules("VAN BERG", none, list), "van Berg");
}

TEST(PrefixListTest, MissingFileGivesAnEmptyList) {
    testing::TempDir dir;
    DataDirectory data(systemFileSystem(), dir.path());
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
    ASSERT_TRUE(PrefixList::read(data, &list));
    // Fail each read of the file in turn.
    const std::vector<std::string> log = fs.operations();
    int tried = 0;
    for (std::size_t k = 0; k < log.size(); ++k) {
        if (log[k].rfind("readAt", 0) != 0 && log[k].rfind("openRead", 0) != 0) continue;
        ++tried;
        testing::FaultFileSystem failing(systemFileSystem());
        failing.failAt(static_cast<long>(k + 1));
        DataDirectory faulty(failing, dir.path());
        Status s = PrefixList::read(faulty, &list);
        ASSERT_FALSE(s) << log[k];
        EXPECT_NE(s.message().find("TOLMIR.PFX"), std::string::npos) << s.message();
    }
    EXPECT_EQ(tried, 2);
}

}  // namespace
}  // namespace tolmir
