// SPDX-License-Identifier: GPL-3.0-or-later
// The journal is the commit point, so a torn or damaged one must never be taken for a
// whole one: every cut and every flipped byte is refused.

#include "rotation/rotation_journal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "util/crc32.h"

namespace tolmir {
namespace {

RotationJournal sample() {
    RotationJournal journal;
    journal.sets = {plainSet("NAME2", true, {567, 0x1c291ca3}),
                    plainSet("INDIV2", true, {7452, 0x0e4f0a17}),
                    {"MARR2", false, {728, 0x77a0c5d2}, "marr2.dat", "marr2.new", "Marr2.Old"}};
    return journal;
}

TEST(RotationJournal, AWholeJournalReadsBackAsWritten) {
    RotationJournal read;
    ASSERT_TRUE(decodeJournal(encodeJournal(sample()), &read));
    ASSERT_EQ(read.sets.size(), 3u);
    EXPECT_EQ(read.sets[1].base, "INDIV2");
    EXPECT_FALSE(read.sets[2].hadDat);
    EXPECT_EQ(read.sets[2].newFile, (FileFingerprint{728, 0x77a0c5d2}));
    // The exact names, for recovery to rename those and no other spelling.
    EXPECT_EQ(read.sets[0].dat, "NAME2.DAT");
    EXPECT_EQ(read.sets[2].newer, "marr2.new");
    EXPECT_EQ(read.sets[2].old, "Marr2.Old");
}

// The "restore" line: an undo must then keep the .NEW files, copies of the .OLD set.
TEST(RotationJournal, CopiesOfTheOldSetAreRecordedAndReadBack) {
    RotationJournal journal = sample(), read;
    ASSERT_TRUE(decodeJournal(encodeJournal(journal), &read));
    EXPECT_FALSE(read.newFilesCopyOld);
    journal.newFilesCopyOld = true;
    const std::string text = encodeJournal(journal);
    EXPECT_EQ(text.rfind("TOLMIR.JNL 2\nrestore\nset NAME2 ", 0), 0u) << text;
    ASSERT_TRUE(decodeJournal(text, &read));
    EXPECT_TRUE(read.newFilesCopyOld);
    EXPECT_EQ(read.sets.size(), 3u);
}

TEST(RotationJournal, EveryCutAndEveryChangedByteIsTorn) {
    for (const bool copies : {false, true}) {
        RotationJournal journal = sample();
        journal.newFilesCopyOld = copies;
        if (copies)
            journal.ownFiles = {{"TOLMIR.RPT", "TOLMIRRP.NEW", {120, 0xbeef}},
                                {"TOLMIR.FPR", "TOLMIRFP.NEW", {212, 0x0a1b2c3d}}};
        const std::string whole = encodeJournal(journal);
        int cases = 0;
        RotationJournal read;
        for (std::size_t length = 0; length < whole.size(); ++length, ++cases)
            EXPECT_FALSE(decodeJournal(whole.substr(0, length), &read)) << length;
        for (std::size_t at = 0; at < whole.size(); ++at, ++cases) {
            std::string changed = whole;
            changed[at] = static_cast<char>(changed[at] ^ 0x01);
            EXPECT_FALSE(decodeJournal(changed, &read)) << at;
        }
        EXPECT_FALSE(decodeJournal(whole + "x", &read));
        std::printf("journal loop%s: %d cuts and changed bytes\n", copies ? " (restore)" : "",
                    cases);
    }
}

// A body with a matching sum, as a careless or hostile writer could make it.
std::string summed(const std::string& body) {
    const std::string text = "TOLMIR.JNL 2\n" + body;
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08x", crc32(0, text.data(), text.size()));
    return text + "sum " + sum + "\n";
}

TEST(RotationJournal, OnlyTheSpellingThisProgramWritesIsAccepted) {
    const std::string files = " files NAME2.DAT NAME2.NEW NAME2.OLD\n";
    const std::string name = "set NAME2 old 1 size 567 crc 1c291ca3" + files;
    const std::string indiv =
        "set INDIV2 old 1 size 7452 crc 0e4f0a17 files INDIV2.DAT INDIV2.NEW INDIV2.OLD\n";
    const std::string marr =
        "set MARR2 old 0 size 728 crc 77a0c5d2 files marr2.dat marr2.new MARR2.old\n";
    RotationJournal read;
    ASSERT_TRUE(decodeJournal(summed(name + indiv + marr), &read));
    const std::string refused[] = {
        "set NAME2 old 1 size 0567 crc 1c291ca3" + files + indiv + marr,  // leading zero
        "set NAME2 old 1 size +567 crc 1c291ca3" + files + indiv + marr,  // sign
        "set  NAME2 old 1 size 567 crc 1c291ca3" + files + indiv + marr,  // two blanks
        "set NAME2 old 1 size 567 crc 1C291CA3" + files + indiv + marr,   // capital hex
        "set NAME2 old 1 size 567 crc 1c291ca3 files NAME2.DAT NAME2.NEW NAME2.OLD \n" + indiv +
            marr,                                                  // trailing blank
        "set NAME2 old 1 size 567 crc 1c291ca3\n" + indiv + marr,  // no names
        "set NAME2 old 1 size 567 crc 1c291ca3 files NAME2.DAT NAME2.NEW\n" + indiv + marr,
        "set NAME2 old 1 size 567 crc 1c291ca3 files INDIV2.DAT NAME2.NEW NAME2.OLD\n" + indiv +
            marr,  // a name of another set
        "set NAME2 old 1 size 567 crc 1c291ca3 files ../NAME2.DAT NAME2.NEW NAME2.OLD\n" + indiv +
            marr,  // a path
        "set NAME2 old 1 size 567 crc 1c291ca3 files NAME2.OLD NAME2.NEW NAME2.DAT\n" + indiv +
            marr,                                                  // the names swapped
        indiv + name + marr,                                       // out of order
        name + indiv,                                              // a set missing
        name + indiv + marr + marr,                                // a set twice
        name + "\n" + indiv + marr,                                // an empty line
        name + indiv + "set MARR2 old 2 size 728 crc 77a0c5d2\n",  // old neither 0 nor 1
        // A file of its own before a set, under a name that is no pending one, or put in
        // the place of a database file or the journal, or of a path.
        name + "file TOLMIR.FPR size 1 crc 00000000 from TOLMIRFP.NEW\n" + indiv + marr,
        name + indiv + marr + "file TOLMIR.FPR size 1 crc 00000000 from TOLMIR.XYZ\n",
        name + indiv + marr + "file NAME2.DAT size 1 crc 00000000 from TOLMIRFP.NEW\n",
        name + indiv + marr + "file tolmir.jnl size 1 crc 00000000 from TOLMIRFP.NEW\n",
        name + indiv + marr + "file ../TOLMIR.FPR size 1 crc 00000000 from TOLMIRFP.NEW\n",
        name + indiv + marr + "file TOLMIR.FPR size 01 crc 00000000 from TOLMIRFP.NEW\n",
        name + indiv + marr + "file TOLMIR.FPR size 1 crc 00000000 from TOLMIRRP.NEW\n",
    };
    for (const std::string& body : refused)
        EXPECT_FALSE(decodeJournal(summed(body), &read)) << body;
}

// The files of the system's own that the rotation replaces too: only the spellings of
// ownFiles, each once, after the three sets; recovery renames nothing else.
TEST(RotationJournal, OnlyTheSystemsOwnFilesFollowTheSets) {
    const std::string sets =
        "set NAME2 old 1 size 567 crc 1c291ca3 files NAME2.DAT NAME2.NEW NAME2.OLD\n"
        "set INDIV2 old 1 size 7452 crc 0e4f0a17 files INDIV2.DAT INDIV2.NEW INDIV2.OLD\n"
        "set MARR2 old 0 size 728 crc 77a0c5d2 files marr2.dat marr2.new MARR2.old\n";
    const std::string report = "file TOLMIR.RPT size 120 crc 0000beef from TOLMIRRP.NEW\n";
    RotationJournal journal = sample(), read;
    journal.ownFiles = {{"tolmir.rpt", "tolmirrp.new", {120, 0xbeef}}};
    ASSERT_TRUE(decodeJournal(encodeJournal(journal), &read));
    ASSERT_EQ(read.ownFiles.size(), 1u);
    EXPECT_EQ(read.ownFiles[0].name, "tolmir.rpt");
    EXPECT_EQ(read.ownFiles[0].pending, "tolmirrp.new");
    EXPECT_EQ(read.ownFiles[0].file, (FileFingerprint{120, 0xbeef}));
    ASSERT_TRUE(decodeJournal(summed(sets + report), &read));
    const std::string refused[] = {
        report + sets,                                                          // before the sets
        sets + report + report,                                                 // twice
        sets + "file NAME2.DAT size 120 crc 0000beef from TOLMIRRP.NEW\n",      // a database file
        sets + "file TOLMIR.RPT size 120 crc 0000beef from NAME2.NEW\n",        // from one
        sets + "file TOLMIR.DCT size 120 crc 0000beef from TOLMIRRP.NEW\n",     // another of ours
        sets + "file ../TOLMIR.RPT size 120 crc 0000beef from TOLMIRRP.NEW\n",  // a path
        sets + "file TOLMIR.RPT size 0120 crc 0000beef from TOLMIRRP.NEW\n",    // leading zero
        sets + "file TOLMIR.RPT size 120 crc 0000beef\n",                       // no pending name
    };
    for (const std::string& body : refused)
        EXPECT_FALSE(decodeJournal(summed(body), &read)) << body;
}

}  // namespace
}  // namespace tolmir
