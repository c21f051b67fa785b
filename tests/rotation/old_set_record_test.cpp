// SPDX-License-Identifier: GPL-3.0-or-later
// The record of the .OLD set decides what --restore accepts, so a damaged one must never
// pass for a whole one: every cut and every flipped byte is refused.

#include "rotation/old_set_record.h"

#include <gtest/gtest.h>

namespace tolmir {
namespace {

OldSetRecord sample() {
    OldSetRecord record;
    record.old[0] = {2100, 0x1c291ca3};
    record.old[1] = {9292, 0x0e4f0a17};
    record.old[2] = {2828, 0x77a0c5d2};
    record.dat[0] = {2088, 0x5d0c6a11};
    record.dat[1] = {9292, 0x3a9f00b2};
    record.dat[2] = {0, 0};
    return record;
}

TEST(OldSetRecordFile, AWholeRecordReadsBackAsWritten) {
    const std::string text = encodeOldSetRecord(sample());
    EXPECT_EQ(text.rfind("TOLMIR.FPR 1\nold NAME2 size 2100 crc 1c291ca3\n", 0), 0u) << text;
    OldSetRecord read;
    ASSERT_TRUE(decodeOldSetRecord(text, &read));
    EXPECT_EQ(read, sample());
}

TEST(OldSetRecordFile, EveryCutAndEveryChangedByteIsRefused) {
    const std::string whole = encodeOldSetRecord(sample());
    OldSetRecord read;
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(decodeOldSetRecord(whole.substr(0, length), &read)) << length;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string changed = whole;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_FALSE(decodeOldSetRecord(changed, &read)) << at;
    }
    EXPECT_FALSE(decodeOldSetRecord(whole + "x", &read));
}

}  // namespace
}  // namespace tolmir
