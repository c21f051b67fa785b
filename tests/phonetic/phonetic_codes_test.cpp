// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetic/phonetic_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmir::phonetic {
namespace {

struct SoundexCase {
    const char* name;
    const char* code;
};

// The examples the published rules give, and the cases each rule is there for.
TEST(SoundexTest, PublishedExamples) {
    // Ashcraft shows that h does not separate equal digits: s and c merge into one 2, then r gives
    // 6 and f gives 1. In Tymczak the vowel does separate them, so cz and k give 2 twice. Lee has
    // no digits and is padded with zeros.
    const SoundexCase cases[] = {
        {"Robert", "R163"},   {"Rupert", "R163"},   {"Rubin", "R150"},
        {"Ashcraft", "A261"}, {"Ashcroft", "A261"}, {"Tymczak", "T522"},
        {"Pfister", "P236"},  {"Honeyman", "H555"}, {"Gutierrez", "G362"},
        {"Jackson", "J250"},  {"Lee", "L000"},      {"Washington", "W252"},
        {"Lloyd", "L300"},    {"Campbell", "C514"}, {"Carwruth", "C630"},
        {"Roses", "R220"},    {"Tomzak", "T522"},   {"Christopherson", "C623"},
        {"Clausen", "C425"},  {"Klausen", "K425"},  {"SMITH", "S530"},
        {"smythe", "S530"},   {"A", "A000"},
    };
    for (const SoundexCase& c : cases) EXPECT_EQ(soundex(c.name), c.code) << c.name;
}

TEST(SoundexTest, AccentedLettersCountAsTheirBaseLetters) {
    EXPECT_EQ(soundex("M\x81ller"), soundex("Muller"));  // ü
    EXPECT_EQ(soundex("\x90tienne"), "E350");            // É
    // The literal is split because a hex escape takes in every hex digit after it, and the final a
    // would become part of the escape.
    EXPECT_EQ(soundex("Pe\xa4"
                      "a"),
              soundex("Pena"));                              // ñ
    EXPECT_EQ(soundex("Fran\x87ois"), soundex("Francois"));  // ç
    EXPECT_EQ(soundex("Gro\xe1"), "G620");                   // ß as SS
    // Without a letter to start from, the result is empty, not a code of zeros.
    EXPECT_EQ(soundex("123"), "");
}

struct DmCase {
    const char* name;
    std::vector<std::string> codes;
};

// The worked examples of the chart's publications (the encyclopaedia article, PostgreSQL's
// fuzzystrmatch and its tests, the articles of the chart's authors), with every code.
TEST(DaitchMokotoffTest, PublishedExamplesWithTheirBranches) {
    const DmCase cases[] = {
        {"Peters", {"734000", "739400"}},
        {"Peterson", {"734600", "739460"}},
        {"Moskowitz", {"645740"}},
        {"Moskovitz", {"645740"}},
        {"Auerbach", {"097400", "097500"}},
        {"Ohrbach", {"097400", "097500"}},
        {"Uhrbach", {"097400", "097500"}},
        {"Jackson", {"145460", "154600", "445460", "454600"}},
        {"Augsburg", {"054795"}},
        {"Breuer", {"791900"}},
        {"Freud", {"793000"}},
        {"Halberstadt", {"587433", "587943"}},
        {"Mannheim", {"665600"}},
        {"Chernowitz", {"496740", "596740"}},
        {"Cherkassy", {"495400", "595400"}},
        {"Kleinman", {"586660"}},
        {"Nowy Targ", {"673950"}},
        {"Berlin", {"798600"}},
        {"Ceniow", {"467000", "567000"}},
        {"Tsenyuv", {"467000"}},
        {"Holubica", {"587400", "587500"}},
        {"Golubitsa", {"587400"}},
        {"Przemysl", {"746480", "794648"}},
        {"Pshemeshil", {"746480"}},
        {"Rosochowaciec",
         {"944744", "944745", "944754", "944755", "945744", "945745", "945754", "945755"}},
        {"Rosokhovatsets", {"945744"}},
        {"'OBrien", {"079600"}},
        {"O'Brien", {"079600"}},
        {"CJC", {"400000", "440000", "450000", "540000", "545000", "550000"}},
        {"BESST", {"743000"}},
        {"BOUEY", {"710000"}},
        {"HANNMANN", {"566600"}},
        {"MCCOYJR",
         {"641900", "644900", "645190", "645490", "651900", "654190", "654490", "654900"}},
        {"ACCURSO",
         {"044000", "045400", "045940", "049400", "054000", "054400", "054940", "059400"}},
        {"BIERSCHBACH",
         {"745740", "745750", "747400", "747500", "794574", "794575", "794740", "794750"}},
        {"Lipshitz", {"874400"}},
        {"Lippszyc", {"874400", "874500"}},
        {"Lewinsky", {"876450"}},
        {"Levinsky", {"876450"}},
        {"Szlachter", {"484390", "485390"}},
        {"Shlachter", {"484390", "485390"}},
        {"Schwarzenegger", {"474659", "479465"}},
        {"Haber", {"579000"}},
        {"Schmidt", {"463000"}},
        {"Smith", {"463000"}},
    };
    for (const DmCase& c : cases) EXPECT_EQ(daitchMokotoff(c.name), c.codes) << c.name;
}

bool shareACode(const char* a, const char* b) {
    for (const std::string& code : daitchMokotoff(a))
        for (const std::string& other : daitchMokotoff(b))
            if (code == other) return true;
    return false;
}

// J after the first letter is not coded or 4, and the letter before it is coded as before
// a vowel or not in the same reading: the inner J of Dutch, German and Scandinavian names
// is the Y of their other spellings.
TEST(DaitchMokotoffTest, AnInnerJIsReadAsTheVowelOfTheOtherSpelling) {
    const std::pair<const char*, const char*> pairs[] = {
        {"Dijkstra", "Dykstra"}, {"Bijl", "Beil"},          {"Benjamin", "Benyamin"},
        {"Bjerke", "Berke"},     {"Mejer", "Meyer"},        {"Jansen", "Yansen"},
        {"Jansen", "Dzansen"},   {"Ljungberg", "Lungberg"},
    };
    for (const auto& [a, b] : pairs) EXPECT_TRUE(shareACode(a, b)) << a << " " << b;
    EXPECT_EQ(daitchMokotoff("Benjamin"), (std::vector<std::string>{"764660", "766600"}));
    // J read as a vowel codes the N before it "before a vowel", J read as DZH "elsewhere":
    // never one reading for the N and the other for the J.
    EXPECT_EQ(daitchMokotoff("Bohjan"), (std::vector<std::string>{"746000", "756000"}));
}

// One row of the chart as published, one letter group a row: its codes at the start,
// before a vowel and elsewhere, "|" between the codes of a branching group, "" not coded.
struct ChartRow {
    const char* letters;
    const char* atStart;
    const char* beforeVowel;
    const char* elsewhere;
};

constexpr ChartRow publishedChart[] = {
    {"AI", "0", "1", ""},
    {"AJ", "0", "1", ""},
    {"AY", "0", "1", ""},
    {"AU", "0", "7", ""},
    {"A", "0", "", ""},
    {"B", "7", "7", "7"},
    {"CHS", "5", "54", "54"},
    {"CH", "5|4", "5|4", "5|4"},
    {"CK", "5|45", "5|45", "5|45"},
    {"CZ", "4", "4", "4"},
    {"CS", "4", "4", "4"},
    {"CSZ", "4", "4", "4"},
    {"CZS", "4", "4", "4"},
    {"C", "5|4", "5|4", "5|4"},
    {"DRZ", "4", "4", "4"},
    {"DRS", "4", "4", "4"},
    {"DS", "4", "4", "4"},
    {"DSH", "4", "4", "4"},
    {"DSZ", "4", "4", "4"},
    {"DZ", "4", "4", "4"},
    {"DZH", "4", "4", "4"},
    {"DZS", "4", "4", "4"},
    {"D", "3", "3", "3"},
    {"DT", "3", "3", "3"},
    {"EI", "0", "1", ""},
    {"EJ", "0", "1", ""},
    {"EY", "0", "1", ""},
    {"EU", "1", "1", ""},
    {"E", "0", "", ""},
    {"FB", "7", "7", "7"},
    {"F", "7", "7", "7"},
    {"G", "5", "5", "5"},
    {"H", "5", "5", ""},
    {"IA", "1", "", ""},
    {"IE", "1", "", ""},
    {"IO", "1", "", ""},
    {"IU", "1", "", ""},
    {"I", "0", "", ""},
    {"J", "1|4", "|4", "|4"},
    {"KS", "5", "54", "54"},
    {"KH", "5", "5", "5"},
    {"K", "5", "5", "5"},
    {"L", "8", "8", "8"},
    {"MN", "66", "66", "66"},
    {"M", "6", "6", "6"},
    {"NM", "66", "66", "66"},
    {"N", "6", "6", "6"},
    {"OI", "0", "1", ""},
    {"OJ", "0", "1", ""},
    {"OY", "0", "1", ""},
    {"O", "0", "", ""},
    {"P", "7", "7", "7"},
    {"PF", "7", "7", "7"},
    {"PH", "7", "7", "7"},
    {"Q", "5", "5", "5"},
    {"R", "9", "9", "9"},
    {"RS", "94|4", "94|4", "94|4"},
    {"RZ", "94|4", "94|4", "94|4"},
    {"SCHTSCH", "2", "4", "4"},
    {"SCHTSH", "2", "4", "4"},
    {"SCHTCH", "2", "4", "4"},
    {"SCH", "4", "4", "4"},
    {"SHTCH", "2", "4", "4"},
    {"SHCH", "2", "4", "4"},
    {"SHTSH", "2", "4", "4"},
    {"SHT", "2", "43", "43"},
    {"SCHT", "2", "43", "43"},
    {"SCHD", "2", "43", "43"},
    {"SH", "4", "4", "4"},
    {"STCH", "2", "4", "4"},
    {"STSCH", "2", "4", "4"},
    {"SC", "2", "4", "4"},
    {"STRZ", "2", "4", "4"},
    {"STRS", "2", "4", "4"},
    {"STSH", "2", "4", "4"},
    {"ST", "2", "43", "43"},
    {"SZCZ", "2", "4", "4"},
    {"SZCS", "2", "4", "4"},
    {"SZT", "2", "43", "43"},
    {"SHD", "2", "43", "43"},
    {"SZD", "2", "43", "43"},
    {"SD", "2", "43", "43"},
    {"SZ", "4", "4", "4"},
    {"S", "4", "4", "4"},
    {"TCH", "4", "4", "4"},
    {"TTCH", "4", "4", "4"},
    {"TTSCH", "4", "4", "4"},
    {"TH", "3", "3", "3"},
    {"TRZ", "4", "4", "4"},
    {"TRS", "4", "4", "4"},
    {"TSCH", "4", "4", "4"},
    {"TSH", "4", "4", "4"},
    {"TS", "4", "4", "4"},
    {"TTS", "4", "4", "4"},
    {"TTSZ", "4", "4", "4"},
    {"TC", "4", "4", "4"},
    {"TZ", "4", "4", "4"},
    {"TTZ", "4", "4", "4"},
    {"TZS", "4", "4", "4"},
    {"TSZ", "4", "4", "4"},
    {"T", "3", "3", "3"},
    {"UI", "0", "1", ""},
    {"UJ", "0", "1", ""},
    {"UY", "0", "1", ""},
    {"UE", "0", "1", ""},
    {"U", "0", "", ""},
    {"V", "7", "7", "7"},
    {"W", "7", "7", "7"},
    {"X", "5", "54", "54"},
    {"Y", "1", "", ""},
    {"ZDZ", "2", "4", "4"},
    {"ZDZH", "2", "4", "4"},
    {"ZHDZH", "2", "4", "4"},
    {"ZD", "2", "43", "43"},
    {"ZHD", "2", "43", "43"},
    {"ZH", "4", "4", "4"},
    {"ZS", "4", "4", "4"},
    {"ZSCH", "4", "4", "4"},
    {"ZSH", "4", "4", "4"},
    {"Z", "4", "4", "4"},
};

std::vector<std::string> alternativesOf(std::string_view codes) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t bar; (bar = codes.find('|', from)) != std::string_view::npos; from = bar + 1)
        out.emplace_back(codes.substr(from, bar - from));
    out.emplace_back(codes.substr(from));
    return out;
}

// The codes of `before` + the group + `after`, two letters chosen to be coded apart from
// the group: a digit of the same code as the one beside it is written once.
std::vector<std::string> expectedCodes(const char* codes, char before, char after) {
    std::vector<std::string> expected;
    for (const std::string& code : alternativesOf(codes)) {
        std::string digits(before ? 1 : 0, before);
        for (std::size_t k = 0; k < code.size(); ++k)
            if (k > 0 || digits.empty() || code[k] != digits.back()) digits += code[k];
        if (after && (code.empty() || code.back() != after)) digits += after;
        digits.resize(6, '0');
        if (std::find(expected.begin(), expected.end(), digits) == expected.end())
            expected.push_back(digits);
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

// Every letter group of the chart in each of its places: alone (the start), between L and a
// vowel and between two Ls (B for the L group), the vowel being Y after an I, which would
// join any other.
TEST(DaitchMokotoffTest, EveryLetterGroupOfTheChartInEachColumn) {
    for (const ChartRow& row : publishedChart) {
        const std::string letters = row.letters;
        const char border = letters == "L" ? 'B' : 'L';
        const char borderDigit = border == 'L' ? '8' : '7';
        const std::string vowel = letters.back() == 'I' ? "Y" : "A";
        EXPECT_EQ(daitchMokotoff(letters), expectedCodes(row.atStart, 0, 0)) << letters;
        EXPECT_EQ(daitchMokotoff(border + letters + vowel),
                  expectedCodes(row.beforeVowel, borderDigit, 0))
            << letters << " before a vowel";
        EXPECT_EQ(daitchMokotoff(border + letters + border),
                  expectedCodes(row.elsewhere, borderDigit, borderDigit))
            << letters << " elsewhere";
    }
}

TEST(DaitchMokotoffTest, AccentsAndCapitalsAreCodedAsTheirBaseLetters) {
    EXPECT_EQ(daitchMokotoff("M\x81LLER"), daitchMokotoff("Muller"));
    EXPECT_EQ(daitchMokotoff("m\x94ller"), daitchMokotoff("Moller"));  // ö
    EXPECT_EQ(daitchMokotoff("'-?"), std::vector<std::string>{});
}

TEST(DaitchMokotoffTest, EveryByteAndLongWordsGiveSixDigits) {
    std::string all;
    // The counter is an int, since an unsigned char would wrap before reaching 256 and never end
    // the loop.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        all += one;
        for (const std::string& code : daitchMokotoff(one)) EXPECT_EQ(code.size(), 6u) << byte;
        EXPECT_LE(soundex(one).size(), 4u);
    }
    const std::vector<std::string> codes = daitchMokotoff(all);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(codes.empty());
    for (const std::string& code : codes)
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    EXPECT_EQ(soundex(all).size(), 4u);
}

TEST(CodeKeyTest, DistinctCodesHaveDistinctKeys) {
    EXPECT_NE(codeKey("463000"), codeKey("463001"));
    EXPECT_NE(codeKey("S530"), codeKey("T530"));
    EXPECT_EQ(codeLabel(CodeKind::daitchMokotoff, "463000"), "D-M 463000");
    EXPECT_EQ(codeLabel(CodeKind::soundex, "S530"), "Soundex S530");
}

TEST(CodeKeyTest, TheKeyGivesTheCodeBack) {
    const struct {
        CodeKind kind;
        const char* code;
    } cases[] = {{CodeKind::daitchMokotoff, "463000"}, {CodeKind::daitchMokotoff, "000000"},
                 {CodeKind::daitchMokotoff, "099999"}, {CodeKind::daitchMokotoff, "100009"},
                 {CodeKind::soundex, "A000"},          {CodeKind::soundex, "S530"},
                 {CodeKind::soundex, "Z999"},          {CodeKind::soundex, "B100"}};
    for (const auto& c : cases) EXPECT_EQ(codeText(c.kind, codeKey(c.code)), c.code);
}

}  // namespace
}  // namespace tolmir::phonetic
