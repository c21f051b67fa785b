#include "support/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tolmir {
namespace {

// The checksum one byte at a time, straight from the polynomial.
std::uint32_t bitwiseCrc32(std::uint32_t crc, const unsigned char* data, std::size_t n) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(crc32(0, "", 0), 0u);
    EXPECT_EQ(crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32(0, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// Every length, start within a word and split into pieces gives the checksum of the
// whole taken a byte at a time.
TEST(Crc32, AnyLengthAlignmentAndSplitGivesTheBytewiseChecksum) {
    std::mt19937 random(5);
    std::vector<unsigned char> data(4096 + 16);
    for (unsigned char& b : data) b = static_cast<unsigned char>(random());
    for (std::size_t start = 0; start < 8; ++start) {
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 1000u, 4096u}) {
            SCOPED_TRACE(std::to_string(start) + " " + std::to_string(n));
            const unsigned char* p = data.data() + start;
            const std::uint32_t expected = bitwiseCrc32(0, p, n);
            EXPECT_EQ(crc32(0, p, n), expected);
            const std::size_t cut = n / 3;
            EXPECT_EQ(crc32(crc32(0, p, cut), p + cut, n - cut), expected);
        }
    }
}

}  // namespace
}  // namespace tolmir
