// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetic/likeness.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmir::phonetic {
namespace {

// Winkler's published pairs, and the edges each step of the measure has: letters matched
// only within the window, transpositions counted in halves and an odd half dropped,
// letters folded before they are compared, the shared beginning of at most four letters.
TEST(LikenessTest, WinklersPairsAndTheEdges) {
    const struct {
        const char* a;
        const char* b;
        const char* shown;
    } cases[] = {
        {"MARTHA", "MARHTA", "0.961"},
        {"DWAYNE", "DUANE", "0.840"},
        {"DIXON", "DICKSONX", "0.813"},
        {"Smith", "SMITH", "1.000"},
        {"Smith", "Jones", "0.000"},
        {"", "", "1.000"},
        {"Abc", "", "0.000"},
        {"AB", "BA", "0.000"},              // a window of 0: no letter matches out of place
        {"ABCD", "BADC", "0.833"},          // two whole transpositions
        {"CRATE", "TRACE", "0.733"},        // matched within the window of one
        {"M\x81ller", "Mueller", "0.917"},  // ü folds to U
        {"Stra\xE1"
         "e",
         "Strasse", "1.000"},
        {"van der Velde", "Velde", "0.674"},  // no letter but A to Z counts
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOP",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOQ", "1.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(likenessText(likeness(c.a, c.b)), c.shown) << c.a << " / " << c.b;
        EXPECT_EQ(likeness(c.a, c.b), likeness(c.b, c.a)) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace tolmir::phonetic
