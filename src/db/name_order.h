// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name sort order, the one that the sorts by name, the check of NAME2.DAT and the
// EDITS lookup all keep: a name's 16 bytes, padded with blanks, a to z read as A to Z,
// compared as unsigned bytes. A NameKey holds them as two numbers that order the same
// way, so that a comparison of names is two comparisons of numbers.

#include <compare>
#include <cstddef>
#include <cstdint>

#include "db/layout.h"
#include "util/letter_case.h"

namespace tolmir {

struct NameKey {
    std::uint64_t high = 0;  // bytes 1 to 8
    std::uint64_t low = 0;   // bytes 9 to 16
    // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted <=> compares with 0
    auto operator<=>(const NameKey&) const = default;
};

// The key of the first `length` bytes of `bytes`; the rest of the 16 read as blanks.
inline NameKey nameKey(const std::uint8_t* bytes, std::size_t length) {
    NameKey key;
    for (std::size_t i = 0; i < layout::nameLength; ++i) {
        const std::uint8_t c = i < length ? capitalOf(bytes[i]) : std::uint8_t{' '};
        std::uint64_t& half = i < 8 ? key.high : key.low;
        half = half << 8 | c;
    }
    return key;
}

// The root name of the tree, NAME in any letter case.
inline bool isRootName(const std::uint8_t* bytes, std::size_t length) {
    static constexpr std::uint8_t root[] = {'N', 'A', 'M', 'E'};
    return nameKey(bytes, length) == nameKey(root, 4);
}

}  // namespace tolmir
