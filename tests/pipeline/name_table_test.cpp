// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "support/array_store.h"
#include "support/memory_emulation.h"
#include "testing/store_test.h"

namespace tolmir {
namespace {

class NameTableTest : public testing::StoreTest {
  protected:
    // A table of the given names as entries 1 to N, oldNumber = position.
    NameTable filled(const std::vector<std::string>& names) {
        NameTable table;
        std::vector<std::string> lines;
        EXPECT_TRUE(NameTable::create(cb, std::int32_t(names.size()), &table, &lines));
        for (std::size_t i = 0; i < names.size(); ++i) {
            // oldNumber and usageCount both follow from the position, 3 giving 3 and 30, so an
            // entry that loses part of itself in a move is noticed.
            NameEntry e;
            e.name = paddedName(names[i]);
            e.oldNumber = std::int32_t(i + 1);
            e.usageCount = std::int32_t(10 * (i + 1));
            table.put(std::int32_t(i + 1), e);
        }
        return table;
    }

    std::string order(const NameTable& table) {
        std::string out;
        for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
            NameEntry e;
            table.get(i, &e);
            out += trimmedName(e) + ",";
        }
        return out;
    }

    void expectEntryZeroIsZero(const NameTable& table) {
        NameEntry e;
        // A value that get must overwrite: if the read left e alone, 99 would still be there and
        // its byte would fail the check.
        e.newNumber = 99;
        table.get(0, &e);
        std::uint8_t bytes[nameEntrySize];
        encodeNameEntry(e, bytes);
        for (std::uint8_t b : bytes) EXPECT_EQ(b, 0);
    }

    ControlBlock cb;
};

// The name takes bytes 0 to 15, then come four-byte fields, usageCount at 16, oldNumber at 20,
// leftLink at 24, rightLink at 28 and newNumber at 32, and a two-byte editMark at 36. In two's
// complement -5 is FB FF FF FF, and 0x01020304 is stored as 04 03 02 01.
TEST(NameEntryTest, EncodesTheFieldsInOrderLittleEndian) {
    NameEntry e;
    e.name = paddedName("Smith");
    e.usageCount = -5;
    e.oldNumber = 0x01020304;
    e.leftLink = 7;
    e.rightLink = 8;
    e.newNumber = 0x0A0B;
    e.editMark = -1;
    std::uint8_t bytes[nameEntrySize];
    encodeNameEntry(e, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 16), "Smith           ");
    EXPECT_EQ(bytes[16], 0xFB);  // -5
    EXPECT_EQ(bytes[19], 0xFF);
    // oldNumber at the 1-based position 21, low byte first.
    EXPECT_EQ(bytes[nameEntryOldNumberPosition - 1], 0x04);
    EXPECT_EQ(bytes[23], 0x01);
    EXPECT_EQ(bytes[24], 7);
    EXPECT_EQ(bytes[28], 8);
    EXPECT_EQ(bytes[32], 0x0B);
    EXPECT_EQ(bytes[33], 0x0A);
    EXPECT_EQ(bytes[36], 0xFF);
    EXPECT_EQ(bytes[37], 0xFF);

    const NameEntry back = decodeNameEntry(bytes);
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(back.usageCount, -5);
    EXPECT_EQ(back.oldNumber, 0x01020304);
    EXPECT_EQ(back.leftLink, 7);
    EXPECT_EQ(back.rightLink, 8);
    EXPECT_EQ(back.newNumber, 0x0A0B);
    EXPECT_EQ(back.editMark, -1);
}

TEST(NameEntryTest, NameHelpers) {
    NameEntry e;
    e.name = paddedName("Vanderbiltington-Smythe");
    EXPECT_EQ(trimmedName(e), "Vanderbiltington");
    e.name = paddedName("de la Cruz  ");
    EXPECT_EQ(trimmedName(e), "de la Cruz");
    e.name = paddedName("");
    EXPECT_EQ(trimmedName(e), "");

    // Blanks after the name do not count, one in front does: "Name   " is the root and " NAME" is
    // not.
    const struct {
        const char* name;
        bool root;
    } cases[] = {{"NAME", true},   {"name", true},   {"Name   ", true},
                 {"NAMES", false}, {" NAME", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.name = paddedName(c.name);
        EXPECT_EQ(isRootName(e), c.root);
    }
}

// With code -1, 8500 names still get the advice on freeing memory, while 8501 get the text that
// blames the number of names. The codes -2 to -4 give two lines even for 9000 names, with the code
// set directly after "was".
TEST(NameTableFailureTest, LinesForEachCode) {
    const std::vector<std::string> memoryLines = {
        "An error occurred while creating the array for names.",
        "Error was lack of memory.",
        "",
        "You did not have sufficient memory for Quentivarro to load all your names.",
        "In 640K of RAM, you should be able to handle approximately 8500 names.",
        "You need to made more memory available to Quentivarro.",
        "Remove TSR's or other programs from memory and run again.",
    };
    EXPECT_EQ(nameTableFailureLines(-1, 8500), memoryLines);
    EXPECT_EQ(nameTableFailureLines(-1, 0), memoryLines);

    const std::vector<std::string> tooMany = nameTableFailureLines(-1, 8501);
    ASSERT_EQ(tooMany.size(), 5u);
    EXPECT_EQ(tooMany[1], "Error was lack of memory.");
    EXPECT_EQ(tooMany[2], "");
    EXPECT_EQ(tooMany[3], "You have too many names in the NAME2.DAT file for Quentivarro!");
    EXPECT_FALSE(tooMany[4].empty());  // the contact notice

    const struct {
        std::int16_t code;
        const char* line;
    } others[] = {{-2, "Error was-2"}, {-3, "Error was-3"}, {-4, "Error was-4"}};
    for (const auto& c : others) {
        const std::vector<std::string> lines = nameTableFailureLines(c.code, 9000);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "An error occurred while creating the array for names.");
        EXPECT_EQ(lines[1], c.line);
    }
}

// Without an expanded memory manager the table lands in conventional memory, and since that
// succeeds no failure lines appear. The store holds one element more than there are names, 8502
// for 8501, because of entry 0.
TEST_F(NameTableTest, CreationFallsBackToConventionalMemory) {
    setExpandedManagerPresent(false);
    NameTable table;
    std::vector<std::string> lines;
    ASSERT_TRUE(NameTable::create(cb, 8501, &table, &lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(table.nameCount(), 8501);
    ControlBlock d;
    ASSERT_EQ(describeArray(table.handle(), d), 0);
    EXPECT_EQ(d.memoryKind, conventionalMemory);
    EXPECT_EQ(d.elementCount, 8502);
    expectEntryZeroIsZero(table);
}

TEST_F(NameTableTest, CreationFailureGivesTheLinesForTheSecondCode) {
    setExpandedManagerPresent(false);
    // A budget this small refuses the conventional request too, with code -1. The two counts lie
    // on either side of the limit between the two texts, and no block may stay in use after a
    // failure.
    setConventionalBudget(100);
    for (std::int32_t n : {8500, 8501}) {
        SCOPED_TRACE(n);
        NameTable table;
        std::vector<std::string> lines;
        EXPECT_FALSE(NameTable::create(cb, n, &table, &lines));
        EXPECT_EQ(lines, nameTableFailureLines(-1, n));
    }
    EXPECT_EQ(conventionalBlocksInUse(), 0);

    // With every slot taken, both requests answer -4.
    setExpandedManagerPresent(true);
    setConventionalBudget(defaultConventionalParagraphs);
    const std::uint8_t zero[4] = {};
    // Nine arrays use up the slots, so the failure below comes from the slots and not from the
    // memory budget. A handle above 0 means success.
    for (int k = 0; k < 9; ++k) {
        ControlBlock c;
        c.elementSize = 4;
        c.elementCount = 1;
        c.memoryKind = conventionalMemory;
        ASSERT_GT(createArray(zero, c), 0);
    }
    NameTable table;
    std::vector<std::string> lines;
    EXPECT_FALSE(NameTable::create(cb, 10, &table, &lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Error was-4");
}

TEST_F(NameTableTest, EntryZeroStaysZeroThroughSortsAndRemovals) {
    NameTable table = filled({"Smith", "adams", "Brown", "NAME", "Young"});
    expectEntryZeroIsZero(table);
    ASSERT_EQ(table.sortByName(cb, 1, 5), 0);
    expectEntryZeroIsZero(table);
    ASSERT_EQ(table.sortByOldNumber(cb, 1, 5), 0);
    ASSERT_EQ(table.removeAt(cb, 2, 5), 0);
    expectEntryZeroIsZero(table);
}

// Sorting by name gives up the file order, and oldNumber brings it back. ADAMS and adams compare
// equal, so the text is folded before it is checked. The cast to unsigned char is needed because
// tolower is undefined for negative values other than EOF.
TEST_F(NameTableTest, SortByNameFoldsCaseAndSortByOldNumberRestoresFileOrder) {
    NameTable table = filled({"Smith", "adams", "Brown", "NAME", "Young", "ADAMS", "brown"});
    ASSERT_EQ(table.sortByName(cb, 1, 7), 0);
    const std::string alphabetical = order(table);
    // Case-only twins may lie either way round; the letters decide everything else.
    std::string folded = alphabetical;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(folded, "adams,adams,brown,brown,name,smith,young,");

    ASSERT_EQ(table.sortByOldNumber(cb, 1, 7), 0);
    for (std::int32_t i = 1; i <= 7; ++i) {
        NameEntry e;
        table.get(i, &e);
        EXPECT_EQ(e.oldNumber, i);
        EXPECT_EQ(e.usageCount, 10 * i);  // whole entries moved
    }
    EXPECT_EQ(order(table), "Smith,adams,Brown,NAME,Young,ADAMS,brown,");
}

// The range includes both ends: from 1 the first match is 2, from 3 it is 4. A result below 1
// means not found, as names start at position 1.
TEST_F(NameTableTest, FindNameIgnoresCaseAndGivesTheFirstMatch) {
    NameTable table = filled({"Smith", "McDonald", "Brown", "MCDONALD"});
    NameEntry key;
    key.name = paddedName("mcdonald");
    EXPECT_EQ(table.findName(cb, key, 1, 4), 2);
    EXPECT_EQ(table.findName(cb, key, 3, 4), 4);
    EXPECT_EQ(table.findName(cb, key, 4, 4), 4);  // a one-entry range is compared
    key.name = paddedName("Jones");
    EXPECT_LT(table.findName(cb, key, 1, 4), 1);
    // Entry 0's zero bytes match no key, not even an empty name.
    key.name = paddedName("");
    EXPECT_LT(table.findName(cb, key, 0, 4), 1);
}

TEST_F(NameTableTest, RemoveAtMovesLaterEntriesDown) {
    NameTable table = filled({"A", "B", "C", "D"});
    // C and D move down over B, and the old place of D keeps its bytes, so D appears twice.
    // nameCount() stays 4, so a caller has to keep the shorter length itself.
    ASSERT_EQ(table.removeAt(cb, 2, 4), 0);
    EXPECT_EQ(order(table), "A,C,D,D,");
    // The last entry of the range: nothing moves, and the store says so.
    EXPECT_EQ(table.removeAt(cb, 3, 3), -4);
    EXPECT_EQ(order(table), "A,C,D,D,");
}

TEST_F(NameTableTest, OutOfRangeAccessLeavesTheWorkingCopyAlone) {
    NameTable table = filled({"Smith"});
    NameEntry e;
    e.name = paddedName("Working");
    table.get(2, &e);
    EXPECT_EQ(trimmedName(e), "Working");
    table.put(2, e);  // refused by the store
    table.get(1, &e);
    EXPECT_EQ(trimmedName(e), "Smith");
    // The refusal is kept: what is made of the entries after it cannot be trusted.
    EXPECT_NE(table.failure().message().find("the read of entry 2 was refused"), std::string::npos)
        << table.failure().message();
}

// Every way to the entries keeps the store's first refusal (here expanded memory refusing
// to map a page), leaves the entry asked for as it was, and a held table keeps it after
// its memory went back.
TEST_F(NameTableTest, AnyRefusalOfTheStoreIsKeptAsTheTablesFailure) {
    const struct {
        const char* step;
        std::function<void(NameTable&, NameEntry&)> use;
    } cases[] = {
        {"read", [](NameTable& t, NameEntry& e) { t.get(1, &e); }},
        {"store", [](NameTable& t, NameEntry& e) { t.put(1, e); }},
        {"store", [](NameTable& t, NameEntry& e) { t.putRun(1, {e}); }},
        {"read", [](NameTable& t, NameEntry&) { t.readEach(1, 1, [](auto, const auto&) {}); }},
        {"update",
         [](NameTable& t, NameEntry&) { t.updateEach(1, 1, [](auto, auto&) { return true; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        HeldNameTable held;
        std::vector<std::string> lines;
        ASSERT_TRUE(held.create(cb, 3, &lines));
        NameEntry e;
        e.name = paddedName("Working");
        held->put(1, e);
        ASSERT_TRUE(held.failure());
        failMappingsFrom(1);
        NameEntry asked;
        asked.name = paddedName("Asked");
        c.use(*held, asked);
        EXPECT_EQ(trimmedName(asked), "Asked");
        failMappingsFrom(0);
        held->get(1, &e);
        EXPECT_EQ(trimmedName(e), "Working");  // nothing was stored
        const std::string expected = std::string("the ") + c.step + " of entry 1 was refused";
        EXPECT_NE(held.failure().message().find(expected), std::string::npos)
            << held.failure().message();
        held.release();
        EXPECT_NE(held.failure().message().find(expected), std::string::npos);
    }
}

// Runs of entries stored, read and updated a page at a time (431 entries to a page) reach
// the entries get and put reach, across the pages, and nothing outside the run.
TEST_F(NameTableTest, RunsOfEntriesAcrossPagesAreTheEntriesOneByOne) {
    // Counting from entry 0, pages begin at 0, 431 and 862, so the run from 400 to 900 touches
    // three of them. Its 501 entries leave usageCount at the default of 0, which later tells them
    // from the filled ones with 10 * i.
    std::vector<std::string> names(1000, "Before");
    NameTable table = filled(names);
    std::vector<NameEntry> run;
    for (std::int32_t i = 400; i <= 900; ++i) {
        NameEntry& e = run.emplace_back();
        e.name = paddedName("N" + std::to_string(i));
        e.oldNumber = i;
        e.editMark = 1;
    }
    table.putRun(400, run);
    std::vector<std::pair<std::int32_t, NameEntry>> seen;
    table.readEach(1, 1000, [&](std::int32_t i, const NameEntry& e) { seen.emplace_back(i, e); });
    ASSERT_EQ(seen.size(), 1000u);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        const auto& [i, e] = seen[k];
        EXPECT_EQ(i, std::int32_t(k) + 1);
        NameEntry one;
        table.get(i, &one);
        EXPECT_EQ(trimmedName(e), trimmedName(one));
        EXPECT_EQ(trimmedName(e), i >= 400 && i <= 900 ? "N" + std::to_string(i) : "Before");
        EXPECT_EQ(e.oldNumber, i);
    }

    // Only the entries the update answers true for are stored back.
    table.updateEach(300, 999, [](std::int32_t i, NameEntry& e) {
        // The count is set on odd entries too, to show that the answer alone decides what is
        // stored.
        e.usageCount = -7;
        return i % 2 == 0;
    });
    // The probes sit at both ends of the updated range and around the page starts. 300 and 430
    // become -7; 299, 999 and 1000 keep 2990, 9990 and 10000; 431 is odd and keeps the 0 from the
    // run.
    for (std::int32_t i : {1, 299, 300, 301, 430, 431, 432, 862, 999, 1000}) {
        NameEntry e;
        table.get(i, &e);
        const bool updated = i >= 300 && i <= 999 && i % 2 == 0;
        EXPECT_EQ(e.usageCount, updated ? -7 : (i >= 400 && i <= 900 ? 0 : 10 * i)) << i;
    }
    expectEntryZeroIsZero(table);
}

}  // namespace
}  // namespace tolmir
