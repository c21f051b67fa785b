#include "support/crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace tolmir {
namespace {

using Table = std::array<std::uint32_t, 256>;

// table[0] is the byte-at-a-time table; table[k] carries a byte through k more zero bytes,
// so that eight bytes are taken with eight lookups and no dependency between them.
constexpr std::array<Table, 8> makeTables() {
    std::array<Table, 8> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint32_t c = tables[k - 1][i];
            tables[k][i] = (c >> 8) ^ tables[0][c & 0xFFu];
        }
    }
    return tables;
}

constexpr std::array<Table, 8> tables = makeTables();

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    // Files of a hundred megabytes are checked before they replace the database: eight
    // bytes a step there, one at a time for the rest.
    if constexpr (std::endian::native == std::endian::little) {
        for (; n >= 8; n -= 8, bytes += 8) {
            std::uint32_t low;
            std::uint32_t high;
            std::memcpy(&low, bytes, 4);
            std::memcpy(&high, bytes + 4, 4);
            low ^= crc;
            crc = tables[7][low & 0xFFu] ^ tables[6][(low >> 8) & 0xFFu] ^
                  tables[5][(low >> 16) & 0xFFu] ^ tables[4][low >> 24] ^ tables[3][high & 0xFFu] ^
                  tables[2][(high >> 8) & 0xFFu] ^ tables[1][(high >> 16) & 0xFFu] ^
                  tables[0][high >> 24];
        }
    }
    for (std::size_t i = 0; i < n; ++i) crc = tables[0][(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

}  // namespace tolmir
