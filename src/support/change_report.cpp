// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/change_report.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "console/cp437.h"

namespace tolmir {
namespace {

// Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The local time with its offset from UTC, which a research log written across the
// change to summer time needs: "2026-03-14 10:26:53 +0100".
std::string localTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (const std::tm* found = std::localtime(&t)) local = *found;
    const std::int64_t asUtc =
        daysFromCivil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const std::int64_t offset = (asUtc - seconds) / 60;
    const std::int64_t size = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', int(size / 60),
                  int(size % 60));
    return text;
}

std::string name(const std::string& cp437) {
    return cp437TextToUtf8(cp437);
}

std::string fields(const ChangeReport::Fields& f, const char* done) {
    return counted(f.individual, "individual name field", "individual name fields") + " and " +
           counted(f.marriage, "marriage name field", "marriage name fields") + " " + done;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
    return text;
}

}  // namespace

std::string reportedDirectory(const std::string& directory) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    return error || directory.empty() ? directory : absolute.generic_string();
}

std::string counted(std::int64_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string reportCounts(const ChangeReport& r) {
    const auto changes =
        static_cast<std::int64_t>(r.merges.size() + r.respellings.size() + r.deletions.size());
    return counted(changes, "change", "changes") + " applied (" +
           counted(std::int64_t(r.merges.size()), "merge", "merges") + ", " +
           counted(std::int64_t(r.respellings.size()), "respelling", "respellings") + ", " +
           counted(std::int64_t(r.deletions.size()), "deletion", "deletions") + "), " +
           counted(std::int64_t(r.dropped.size()), "unused name", "unused names") + " dropped, " +
           counted(r.namesAfter, "name", "names") + " written";
}

std::string reportSection(const ChangeReport& r) {
    const bool restore = r.kind == ChangeReport::Kind::restore;
    const std::string generation = std::to_string(r.generation);
    std::string text = std::string("== tolmir ") +
                       (!restore            ? std::string("run")
                        : r.generation == 0 ? std::string("--restore")
                                            : "--restore --generation " + generation) +
                       ", " + localTime(r.calendarSeconds) + "\n";
    text += "version: " + r.version + "\n";
    text += "directory: " + r.directory + "\n";
    if (!r.target.empty()) text += "output: " + r.target + "\n";
    if (restore) {
        text += r.generation == 0
                    ? std::string(
                          "restore: the .OLD set is the database again, and the files it "
                          "replaced are the .OLD set now\n")
                    : "restore: generation " + generation +
                          " is the database again, the files it replaced are the .OLD set now, "
                          "and the .OLD set before is the newest generation\n";
    } else {
        text += "rules: " + (r.rules.empty() ? std::string("none") : joined(r.rules)) + "\n";
        for (const ChangeReport::Merge& m : r.merges)
            text += "merge: " + name(m.from) + " -> " + name(m.to) + ": " +
                    fields(m.moved, "moved") + "\n";
        for (const ChangeReport::Respelling& s : r.respellings)
            text += "respell: " + name(s.from) + " -> " + name(s.to) +
                    (s.learnt ? " (learnt by TOLMIR.DCT)\n" : " (not learnt by TOLMIR.DCT)\n");
        for (const ChangeReport::Deletion& d : r.deletions)
            text += "delete: " + name(d.name) + ": " + fields(d.cleared, "cleared") + "\n";
        text += "unused names dropped: " + std::to_string(r.dropped.size()) + "\n";
        // A line for each, often most of the table: room for them at once, so that the
        // text is not copied along as it grows.
        text.reserve(text.size() + r.dropped.bytes() + r.dropped.size() * 11 + 4096);
        for (std::size_t i = 0; i < r.dropped.size(); ++i) {
            text += "dropped: ";
            text += name(std::string(r.dropped[i]));
            text += '\n';
        }
        if (!r.rootAdded.empty()) text += "root name added: " + name(r.rootAdded) + "\n";
    }
    text += "names: " + std::to_string(r.namesBefore) + " before, " + std::to_string(r.namesAfter) +
            " after\n";
    text += "written: " + joined(r.filesWritten) + "\n";
    if (!restore) text += "counts: " + reportCounts(r) + "\n";
    text += '\n';
    return text;
}

}  // namespace tolmir
