// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/old_set_record.h"

#include <cinttypes>
#include <cstdio>

#include "util/crc32.h"
#include "util/whole_file.h"

namespace tolmir {
namespace {

constexpr const char* firstLine = "TOLMIR.FPR 1\n";

std::string line(const char* kind, const char* base, const FileFingerprint& fingerprint) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08" PRIx32, fingerprint.crc);
    return std::string(kind) + " " + base + " size " + std::to_string(fingerprint.size) + " crc " +
           crc + "\n";
}

std::string body(const OldSetRecord& record) {
    std::string text = firstLine;
    for (std::size_t i = 0; i < rotatedBases.size(); ++i)
        text += line("old", rotatedBases[i], record.old[i]);
    for (std::size_t i = 0; i < rotatedBases.size(); ++i)
        text += line("dat", rotatedBases[i], record.dat[i]);
    return text;
}

std::string sumLine(const std::string& text) {
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08" PRIx32, crc32(0, text.data(), text.size()));
    return std::string("sum ") + sum + "\n";
}

// "old NAME2 size 2100 crc 1c291ca3\n" at `at`: the fingerprint, moving `at` past it.
bool parseLine(const std::string& bytes, std::size_t* at, const char* kind, const char* base,
               FileFingerprint* fingerprint) {
    const std::size_t end = bytes.find('\n', *at);
    if (end == std::string::npos) return false;
    const std::string text = bytes.substr(*at, end + 1 - *at);
    unsigned long long size = 0;
    unsigned crc = 0;
    char kindText[8], baseText[8];
    if (std::sscanf(text.c_str(), "%7s %7s size %llu crc %8x", kindText, baseText, &size, &crc) !=
        4)
        return false;
    FileFingerprint found{size, static_cast<std::uint32_t>(crc)};
    // Only the one spelling this program writes.
    if (text != line(kind, base, found)) return false;
    *fingerprint = found;
    *at = end + 1;
    return true;
}

}  // namespace

std::string encodeOldSetRecord(const OldSetRecord& record) {
    const std::string text = body(record);
    return text + sumLine(text);
}

bool decodeOldSetRecord(const std::string& bytes, OldSetRecord* record) {
    if (bytes.compare(0, std::string(firstLine).size(), firstLine) != 0) return false;
    OldSetRecord parsed;
    std::size_t at = std::string(firstLine).size();
    for (std::size_t i = 0; i < rotatedBases.size(); ++i)
        if (!parseLine(bytes, &at, "old", rotatedBases[i], &parsed.old[i])) return false;
    for (std::size_t i = 0; i < rotatedBases.size(); ++i)
        if (!parseLine(bytes, &at, "dat", rotatedBases[i], &parsed.dat[i])) return false;
    if (bytes != encodeOldSetRecord(parsed) || at + 13 != bytes.size()) return false;
    *record = parsed;
    return true;
}

Status readOldSetRecord(const DataDirectory& directory, RecordState* state, OldSetRecord* record,
                        std::string* path) {
    Status s = directory.findPath(oldSetRecordName, path);
    return s ? readOldSetRecordAt(directory.fs(), *path, state, record) : s;
}

Status readOldSetRecordAt(FileSystem& fs, const std::string& path, RecordState* state,
                          OldSetRecord* record) {
    bool exists = false;
    Status s = regularFileAt(fs, path, &exists);
    if (!s) return s;
    if (!exists) {
        *state = RecordState::missing;
        return Status::ok();
    }
    std::string bytes;
    // A record is a few lines; anything far longer is not one.
    s = readWholeFile(fs, path, &bytes, 4096);
    if (!s) return s;
    *state = decodeOldSetRecord(bytes, record) ? RecordState::valid : RecordState::damaged;
    return Status::ok();
}

}  // namespace tolmir
