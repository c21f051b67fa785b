// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "db/check_findings.h"
#include "db/layout.h"
#include "db/record_count.h"

namespace tolmir::check {

Status readExactly(File& file, std::uint64_t offset, void* buffer, std::size_t n) {
    std::size_t got = 0;
    Status s = file.readAt(offset, buffer, n, &got);
    if (!s) return s;
    // readAt can succeed with fewer bytes than asked; at offset 21 with 30 bytes got, the message
    // says byte 51.
    if (got != n)
        return Status::ioError("cannot read " + file.path() + ": the file ended at byte " +
                               std::to_string(offset + got) + " while being checked");
    return Status::ok();
}

Status openCounted(FileSystem& fs, const std::string& path, const std::string& label,
                   Findings& findings, std::unique_ptr<File>* file, std::uint64_t* size,
                   long* count) {
    *count = -1;
    *size = 0;
    Status s = fs.openRead(path, file);
    if (s) s = (*file)->size(size);
    if (!s) return s;
    if (*size < layout::headerReadLength) {
        findings.problem(label + ": the file is " + std::to_string(*size) +
                         " bytes long, too short for its header");
        return (*file)->close();
    }
    unsigned char header[layout::headerReadLength];
    s = readExactly(**file, 0, header, sizeof header);
    if (!s) return s;
    const long parsed = parseRecordCount(header);
    if (parsed < 0) {
        findings.problem(label + ": the header count " + std::to_string(parsed) + " is negative");
        return (*file)->close();
    }
    *count = parsed;
    return Status::ok();
}

std::string shownBytes(const unsigned char* bytes, std::size_t n) {
    std::string shown;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') {
            shown += static_cast<char>(bytes[i]);
        } else {
            // A backslash lands here too, as \x5C, so a \x07 in a finding can only mean byte 7.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", bytes[i]);
            shown += hex;
        }
    }
    return shown;
}

}  // namespace tolmir::check
