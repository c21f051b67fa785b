/*
 * Checks the two phonetic codings against tables of names with known codes, then with accented
 * letters given as code page 437 bytes. Soundex yields one string, while Daitch-Mokotoff yields a
 * list, because a spelling with several readings branches. The last tests run both coders over the
 * byte values 1 to 255 and check the keys and labels made from finished codes.
 */
#include "phonetic/phonetic_codes.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(DaitchMokotoffTest, PublishedExamplesWithTheirBranches) {
    // The vectors are compared whole, so order and duplicates count; the codes stand in ascending
    // order. Peters branches at rs: read as one sound it gives 7-3-4, read as r and s it gives
    // 7-3-9-4, each padded to six digits.
    const DmCase cases[] = {
        {"Auerbach", {"097400", "097500"}},
        {"Ohrbach", {"097400", "097500"}},
        {"Uhrbach", {"097400", "097500"}},
        {"Lipshitz", {"874400"}},
        {"Lippszyc", {"874400", "874500"}},
        {"Lewinsky", {"876450"}},
        {"Levinsky", {"876450"}},
        {"Szlachter", {"484390", "485390"}},
        {"Shlachter", {"484390", "485390"}},
        {"Schwarzenegger", {"474659", "479465"}},
        {"Peters", {"734000", "739400"}},
        {"Peterson", {"734600", "739460"}},
        {"Moskowitz", {"645740"}},
        {"Moskovitz", {"645740"}},
        {"Jackson", {"145460", "154600", "445460", "454600"}},
        {"Rosochowaciec",
         {"944744", "944745", "944754", "944755", "945744", "945745", "945754", "945755"}},
        {"Haber", {"579000"}},
        {"Schmidt", {"463000"}},
        {"Smith", {"463000"}},
    };
    for (const DmCase& c : cases) EXPECT_EQ(daitchMokotoff(c.name), c.codes) << c.name;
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

}  // namespace
}  // namespace tolmir::phonetic
