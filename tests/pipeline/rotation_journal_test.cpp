// The journal is the commit point, so a torn or damaged one must never be taken for a
// whole one: every cut and every flipped byte is refused.

#include <gtest/gtest.h>

#include <cstdio>

#include "pipeline/rotation_journal.h"

namespace tolmir {
namespace {

RotationJournal sample() {
    RotationJournal journal;
    journal.sets = {{"NAME2", true, {567, 0x1c291ca3}},
                    {"INDIV2", true, {7452, 0x0e4f0a17}},
                    {"MARR2", false, {728, 0x77a0c5d2}}};
    return journal;
}

TEST(RotationJournal, AWholeJournalReadsBackAsWritten) {
    RotationJournal read;
    ASSERT_TRUE(decodeJournal(encodeJournal(sample()), &read));
    ASSERT_EQ(read.sets.size(), 3u);
    EXPECT_EQ(read.sets[1].base, "INDIV2");
    EXPECT_FALSE(read.sets[2].hadDat);
    EXPECT_EQ(read.sets[2].newFile, (FileFingerprint{728, 0x77a0c5d2}));
}

TEST(RotationJournal, EveryCutAndEveryChangedByteIsTorn) {
    const std::string whole = encodeJournal(sample());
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
    std::printf("journal loop: %d cuts and changed bytes\n", cases);
}

}  // namespace
}  // namespace tolmir
