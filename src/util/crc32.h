#pragma once
// CRC-32 (the polynomial of zip and PNG), to tell whether a file is still the one that
// was recorded, and whether a small file of our own was written whole.

#include <cstddef>
#include <cstdint>

namespace tolmir {

// Continues `crc` (0 to start) over n more bytes.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n);

}  // namespace tolmir
