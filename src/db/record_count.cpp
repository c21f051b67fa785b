// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/record_count.h"

#include <limits>

#include "db/layout.h"

namespace tolmir {

std::int32_t parseRecordCount(const std::uint8_t* header21) {
    const std::uint8_t* text = header21 + layout::countTextOffset;
    bool negative = false;
    bool seenSign = false;
    bool seenDigit = false;
    bool inFraction = false;
    bool roundUp = false;
    bool fractionDigitSeen = false;
    std::int64_t value = 0;
    constexpr std::int64_t ceiling = std::numeric_limits<std::int32_t>::max();

    for (std::size_t i = 0; i < layout::countTextLength; ++i) {
        char c = static_cast<char>(text[i]);
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && !seenSign && !seenDigit && !inFraction) {
            seenSign = true;
            negative = c == '-';
        } else if (c == '.' && !inFraction) {
            inFraction = true;
            seenSign = true;
        } else if (c >= '0' && c <= '9') {
            seenSign = true;
            seenDigit = true;
            if (!inFraction) {
                // Saturating keeps ten nines from overflowing; the readers refuse such
                // counts anyway.
                value = std::min(value * 10 + (c - '0'), ceiling + 1);
            } else if (!fractionDigitSeen) {
                fractionDigitSeen = true;
                roundUp = c >= '5';
            }
        } else {
            break;
        }
    }
    if (roundUp) ++value;
    value = std::min(value, ceiling);
    return static_cast<std::int32_t>(negative ? -value : value);
}

Status readRecordCount(FileSystem& fs, const std::string& path, std::int32_t* count) {
    std::unique_ptr<File> file;
    Status s = fs.openRead(path, &file);
    if (!s) return s;
    std::uint8_t header[layout::headerReadLength];
    std::size_t got = 0;
    s = file->readAt(0, header, sizeof header, &got);
    Status closed = file->close();
    if (!s) return s;
    if (!closed) return closed;
    if (got < layout::countTextOffset + layout::countTextLength)
        return Status::badData(path + " is too short to hold its header record");
    // The count text lies within the bytes read; the rest is never looked at.
    for (std::size_t i = got; i < sizeof header; ++i) header[i] = ' ';
    *count = parseRecordCount(header);
    return Status::ok();
}

std::string formatNameHeader(std::int32_t count) {
    std::string number = std::to_string(count);
    std::string text = (count < 0 ? "" : " ") + number;
    text.resize(layout::countTextLength, ' ');
    return text + " 0" + std::string(9, ' ');
}

}  // namespace tolmir
