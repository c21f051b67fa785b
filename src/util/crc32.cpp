#include "util/crc32.h"

#include <zlib.h>

#include <algorithm>

namespace tolmir {

// zlib's CRC-32 is the same function, several times faster than a byte-wise table on
// files of a million records.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong value = crc;
    while (n > 0) {
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
        value = ::crc32(value, bytes, chunk);
        bytes += chunk;
        n -= chunk;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace tolmir
