#include <cstdio>

#include "db/check_findings.h"

namespace tolmir::check {

Status readExactly(File& file, std::uint64_t offset, void* buffer, std::size_t n) {
    std::size_t got = 0;
    Status s = file.readAt(offset, buffer, n, &got);
    if (!s) return s;
    if (got != n)
        return Status::ioError("cannot read " + file.path() + ": the file ended at byte " +
                               std::to_string(offset + got) + " while being checked");
    return Status::ok();
}

std::string shownBytes(const unsigned char* bytes, std::size_t n) {
    std::string shown;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') {
            shown += static_cast<char>(bytes[i]);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", bytes[i]);
            shown += hex;
        }
    }
    return shown;
}

}  // namespace tolmir::check
