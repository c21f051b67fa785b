#include "util/crc32.h"

#include <isa-l/crc.h>

namespace tolmir {

// ISA-L's reflected CRC-32 is the same function as zlib's and continues from any value
// the same way; it folds with carry-less multiplication where the processor has it (the
// new files are checksummed before every commit, a hundred megabytes and more) and picks
// plain code where it has not.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
    if (n == 0) return crc;
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), n);
}

}  // namespace tolmir
