// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/name_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tolmir {
namespace {

NameKey keyOf(const std::string& name) {
    return nameKey(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
}

// Hand-worked pairs of the sort order: how `a` compares with `b`.
TEST(NameOrder, TableOfPairs) {
    struct Row {
        std::string a, b;
        int order;  // -1 a first, 0 equal, 1 b first
    } rows[] = {
        {"Adams", "Baker", -1},
        {"adams", "ADAMS", 0},  // a to z read as A to Z
        {"Ad", "Ad    ", 0},    // padded with blanks
        {"Ad", "Ad!", -1},      // a blank before every printable byte
        {"Mc", "Ma", 1},
        {"a", "[", -1},                                // 'a' reads as 'A' (0x41), before '[' (0x5B)
        {"z", "_", -1},                                // 'Z' (0x5A) before '_' (0x5F)
        {"Z", "\xC4", -1},                             // unsigned: bytes above 127 come last
        {"\xE4", "\xC4", 1},                           // and are never folded
        {"ABCDEFGHIJKLMNOP", "abcdefghijklmnoq", -1},  // the sixteenth byte counts
        {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnop", 0},  // a seventeenth does not
        {std::string("A\0", 2), "A", -1},              // a 0 byte before the padding blank
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.a + " / " + row.b);
        const auto order = keyOf(row.a) <=> keyOf(row.b);
        // NOLINTNEXTLINE(modernize-use-nullptr): an ordering is compared with a literal 0
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, row.order);
    }
}

TEST(NameOrder, RootNameIsNameInAnyCaseAndNothingElse) {
    for (const char* name : {"NAME", "name", "NaMe", "NAME    "}) {
        EXPECT_TRUE(isRootName(reinterpret_cast<const std::uint8_t*>(name), std::strlen(name)))
            << name;
    }
    for (const char* name : {"NAMES", " NAME", "NAM", "", "NAME!"}) {
        EXPECT_FALSE(isRootName(reinterpret_cast<const std::uint8_t*>(name), std::strlen(name)))
            << name;
    }
}

}  // namespace
}  // namespace tolmir
