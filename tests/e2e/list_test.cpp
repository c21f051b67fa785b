// SPDX-License-Identifier: GPL-3.0-or-later
// --list: the alphabetised names with their counts, and nothing written anywhere.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "generated_database.h"
#include "listed_names.h"

namespace tolmir::testing {
namespace {

// The editor's list is in the store's order: A to Z read as a to z, so that "[" comes
// before "A" here, unlike in the name file's order.
std::string listKey(const std::string& name) {
    std::string key = name;
    // Padded to 16 with spaces, a short name compares as if it filled the width: "Ann" comes
    // before "Anna", since a space is below every letter. Anything past 16 characters is cut off
    // and plays no part in the order.
    key.resize(16, ' ');
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

class ListTest : public GeneratedDatabase {};

TEST_F(ListTest, EveryNameInSortOrderWithItsCountAndNothingWritten) {
    generate({"--seed", "3", "--names", "400", "--individuals", "900", "--marriages", "300",
              "--zero-count", "--dictionary", "--prefix-list"});
    // Taken before the program runs, so that the comparison below shows any file that the listing
    // adds, changes or removes.
    DirectorySnapshot before = snapshot(data);
    // The names as the database holds them, to compare with its bytes.
    ProgramResult r = runTolmir({"--list", "--encoding", "cp437", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(snapshot(data), before);
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.find('\r'), std::string::npos);

    TestDatabase db = read(data);
    std::vector<ListLine> list = parseList(r.out);
    // Entry 0 of the name file is not listed, so the list is one shorter, and the counting loop
    // below starts at 1.
    ASSERT_EQ(list.size(), db.names.size() - 1);
    // Counts per spelling: duplicates of one name may sit in either order.
    std::map<std::string, long> listed, counted;
    std::vector<long> counts = usageCounts(db);
    // Summed under the folded name, so two entries with counts 3 and 5 give 8 whichever is listed
    // first. Adding a count of 0 still creates the key, so an unused name must turn up in both
    // maps too.
    for (std::size_t i = 1; i < db.names.size(); ++i) counted[folded(db.names[i])] += counts[i];
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].position, static_cast<long>(i + 1));
        // The empty name is let through first because back() may not be called on an empty string.
        EXPECT_TRUE(list[i].name.empty() || list[i].name.back() != ' ') << list[i].name;
        if (i > 0) {
            // Equal keys are allowed: duplicates, and names that differ only in the case of A to
            // Z, share one.
            EXPECT_LE(listKey(list[i - 1].name), listKey(list[i].name));
        }
        listed[folded(list[i].name)] += list[i].count;
    }
    EXPECT_EQ(listed, counted);

    for (const char* title :
         {"Gathering information", "Search each individual and count the names",
          "Search the marriages and count the names", "Alphabetizing the names"})
        EXPECT_NE(r.err.find(title), std::string::npos) << title;
    EXPECT_EQ(r.err.find('%'), std::string::npos) << "no percentages when stderr is a file";
}

TEST_F(ListTest, DictionarySpellingsWin) {
    generate({"--seed", "5", "--names", "300", "--individuals", "600", "--marriages", "100",
              "--dictionary", "40"});
    // TOLMIR.DCT is code page 437, as the list is with --encoding cp437.
    ProgramResult r = runTolmir({"--list", "--encoding", "cp437", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<ListLine> list = parseList(r.out);
    std::stringstream dictionary(dir.read("data/TOLMIR.DCT"));
    std::string spelling;
    int checked = 0;
    while (std::getline(dictionary, spelling)) {
        // getline takes off only the line feed, so a line ended by CR LF still carries its CR.
        if (!spelling.empty() && spelling.back() == '\r') spelling.pop_back();
        std::string want = heldName(spelling);
        bool inDatabase = false, spelled = false;
        // One line with the exact spelling is enough, while a match in folded form alone shows
        // that the name is there but spelled otherwise.
        for (const ListLine& l : list) {
            inDatabase |= folded(l.name) == folded(want);
            spelled |= l.name == want;
        }
        // A dictionary word that no name matches says nothing about spelling, so it is not counted
        // as checked.
        if (!inDatabase) continue;
        EXPECT_TRUE(spelled) << "the dictionary's spelling " << want << " is not listed";
        ++checked;
    }
    // Without this the test would pass when no dictionary word occurs among the names.
    EXPECT_GT(checked, 0);
}

TEST_F(ListTest, McRuleCapitalisesTheThirdLetter) {
    generate({"--seed", "2", "--names", "600", "--individuals", "1200", "--marriages", "200"});
    ProgramResult plain = runTolmir({"--list", data});
    ProgramResult mc = runTolmir({"--list", "--rules", "mc", data});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(mc.exitCode, 0) << mc.err;
    int seen = 0;
    // rfind with position 0 is a prefix test. The third letter is index 2: "Mcdonald" fails on its
    // "d", "McDonald" passes, and so does a third character that is no letter.
    for (const ListLine& l : parseList(mc.out))
        if (l.name.size() > 3 && folded(l.name).rfind("MC", 0) == 0 && l.name[2] >= 'a' &&
            l.name[2] <= 'z')
            ADD_FAILURE() << l.name << " keeps a small letter after Mc";
    for (const ListLine& l : parseList(plain.out))
        if (l.name.size() > 3 && folded(l.name).rfind("MC", 0) == 0 &&
            l.name.find(' ') == std::string::npos) {
            ++seen;
            EXPECT_TRUE(l.name[2] < 'A' || l.name[2] > 'Z') << l.name << " without the Mc rule";
        }
    // Both loops pass when they meet no such name, so at least one must have been seen.
    EXPECT_GT(seen, 0) << "the database holds no Mc name to try the rule on";
}

TEST_F(ListTest, LowerCaseFileNamesAreFound) {
    generate({"--names", "50", "--individuals", "80", "--marriages", "20", "--lowercase-names"});
    ASSERT_TRUE(dir.exists("data/name2.dat"));
    ProgramResult r = runTolmir({"--list", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The 50 asked for do not include the unlisted entry 0.
    EXPECT_EQ(parseList(r.out).size(), 50u);
}

}  // namespace
}  // namespace tolmir::testing
