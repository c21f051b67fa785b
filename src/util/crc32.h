// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CRC-32 (the polynomial of zip and PNG), to tell whether a file is still the one that
// was recorded, and whether a small file of our own was written whole.

#include <cstddef>
#include <cstdint>

namespace tolmir {

// Continues `crc` (0 to start) over n more bytes.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n);

// The CRC of A followed by B from the CRC of each and B's length, so that the parts of a
// file can be summed on several threads at once.
std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

}  // namespace tolmir
