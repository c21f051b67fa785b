// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tolmir {
namespace {

// The journal records these values, so they must stay the zip/PNG CRC-32 whatever computes
// them: the check value of "123456789", and a file fed in pieces gives the same as whole.
TEST(Crc32, IsTheZipCrcAndContinuesAcrossPieces) {
    const std::string digits = "123456789";
    EXPECT_EQ(crc32(0, digits.data(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(crc32(0, nullptr, 0), 0u);

    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 >> 3);
    const std::uint32_t whole = crc32(0, bytes.data(), bytes.size());
    std::uint32_t pieces = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 4093)
        pieces = crc32(pieces, bytes.data() + at, std::min<std::size_t>(4093, bytes.size() - at));
    EXPECT_EQ(pieces, whole);
}

// The fast code takes other paths by length and alignment; each must give what the
// definition gives, bit by bit, also when continuing from a value other than 0.
TEST(Crc32, EqualsTheBitwiseDefinitionAtEveryLengthAndAlignment) {
    const auto bitwise = [](std::uint32_t crc, const unsigned char* p, std::size_t n) {
        crc = ~crc;
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= p[i];
            for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    std::string bytes(1200, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < 17; ++at) {
        for (std::size_t n = 0; at + n <= bytes.size(); n += n < 300 ? 1 : 97) {
            for (std::uint32_t from : {0u, 0xCBF43926u}) {
                ASSERT_EQ(crc32(from, data + at, n), bitwise(from, data + at, n))
                    << "from " << at << ", " << n << " bytes";
            }
        }
    }
}

// Parts summed apart and joined give the sum of the whole, at every split and for parts
// of any length, the empty ones included.
TEST(Crc32, CombinedPartsGiveTheSumOfTheWhole) {
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 40503u >> 5);
    const std::uint32_t whole = crc32(0, bytes.data(), bytes.size());
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{32768},
                              bytes.size() - 1, bytes.size()}) {
        const std::uint32_t first = crc32(0, bytes.data(), split);
        const std::uint32_t second = crc32(0, bytes.data() + split, bytes.size() - split);
        EXPECT_EQ(crc32Combine(first, second, bytes.size() - split), whole) << split;
    }
    // A long run of zeros, as the length's high bits are used.
    const std::string zeros(1 << 20, '\0');
    const std::uint32_t head = crc32(0, "abc", 3);
    EXPECT_EQ(crc32Combine(head, crc32(0, zeros.data(), zeros.size()), zeros.size()),
              crc32(head, zeros.data(), zeros.size()));
}

}  // namespace
}  // namespace tolmir
