// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/crc32.h"

#if __has_include(<isa-l/crc.h>)
#include <isa-l/crc.h>
#define TOLMIR_CRC32_ISAL 1
#endif

#include <array>

namespace tolmir {

// ISA-L's reflected CRC-32 is the same function as zlib's and continues from any value
// the same way; it folds with carry-less multiplication where the processor has it (the
// new files are checksummed before every commit, a hundred megabytes and more) and picks
// plain code where it has not.
#if defined(TOLMIR_CRC32_ISAL)
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
    if (n == 0) return crc;
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), n);
}
#else
// Where the library is not to be had (the Windows cross build), the same function a byte a
// step from a table.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
#endif

namespace {

// Polynomials over GF(2) modulo the CRC's, reflected as the CRC is: a times b.
std::uint32_t multiplyModulo(std::uint32_t a, std::uint32_t b) {
    std::uint32_t m = 1u << 31, product = 0;
    for (;;) {
        if (a & m) {
            product ^= b;
            if ((a & (m - 1)) == 0) break;
        }
        m >>= 1;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x to the power 8n (n bytes of zeros appended) modulo the polynomial.
std::uint32_t shiftBytes(std::uint64_t n) {
    static const std::array<std::uint32_t, 64> powers = [] {
        std::array<std::uint32_t, 64> p{};
        p[0] = 1u << 30;  // x^1
        for (std::size_t k = 1; k < p.size(); ++k) p[k] = multiplyModulo(p[k - 1], p[k - 1]);
        return p;
    }();
    std::uint32_t result = 1u << 31;  // x^0
    for (unsigned k = 3; n != 0; n >>= 1, ++k)
        if (n & 1) result = multiplyModulo(powers[k & 63], result);
    return result;
}

}  // namespace

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    return multiplyModulo(shiftBytes(secondLength), first) ^ second;
}

}  // namespace tolmir
