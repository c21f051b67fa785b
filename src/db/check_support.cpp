#include <cmath>
#include <cstdio>

#include "db/check_findings.h"
#include "db/layout.h"

namespace tolmir::check {

long headerCount(const unsigned char* header) {
    const unsigned char* text = header + layout::countTextOffset;
    double value = 0;
    double scale = 0;  // above 0 once the decimal point was read
    bool negative = false;
    bool started = false;
    for (std::size_t i = 0; i < layout::countTextLength; ++i) {
        unsigned char c = text[i];
        if (c == ' ') continue;
        if (!started && (c == '-' || c == '+')) {
            negative = c == '-';
            started = true;
        } else if (c >= '0' && c <= '9') {
            started = true;
            if (scale > 0) {
                value += (c - '0') * scale;
                scale /= 10;
            } else {
                value = value * 10 + (c - '0');
            }
        } else if (c == '.' && scale == 0) {
            started = true;
            scale = 0.1;
        } else {
            break;
        }
    }
    long whole = std::lround(value);
    return negative ? -whole : whole;
}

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
