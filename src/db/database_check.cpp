// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/database_check.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "db/check_findings.h"
#include "db/data_directory.h"
#include "db/layout.h"
#include "db/name_file_check.h"
#include "db/record_fields.h"
#include "util/letter_case.h"
#include "util/path_text.h"

namespace tolmir {
namespace {

using check::Findings;

// The entry of the directory that is `plainName` without regard to case; the exact
// spelling wins when several are there. Empty when there is none.
std::string findFile(const std::vector<DirectoryEntry>& entries, const std::string& plainName,
                     Findings& findings) {
    const std::vector<const DirectoryEntry*> matches = matchingEntries(entries, plainName);
    if (matches.empty()) return "";
    std::string chosen = matches.front()->name;
    if (matches.size() > 1)
        findings.warning(plainName + ": the directory holds " + std::to_string(matches.size()) +
                         " spellings of this name; " + chosen + " was checked");
    return chosen;
}

struct RecordTally {
    long count = -1;
    long marked = 0;
};

// The findings that a record file's header count and length give.
void checkLength(const std::string& label, std::uint64_t size, long count, std::uint64_t recordSize,
                 Findings& findings) {
    std::uint64_t needed = (static_cast<std::uint64_t>(count) + 1) * recordSize;
    if (size % recordSize != 0)
        findings.warning(label + ": the file's " + std::to_string(size) +
                         " bytes are not a whole number of " + std::to_string(recordSize) +
                         "-byte records");
    if (size < needed)
        findings.problem(label + ": the header count " + std::to_string(count) + " needs " +
                         std::to_string(needed) + " bytes, the file has " + std::to_string(size));
    // Records past the count mean a damaged header: a run refuses the file.
    if (size >= needed + recordSize) {
        const std::uint64_t extra = (size - needed) / recordSize;
        findings.problem(label + " holds " + std::to_string(extra) +
                         (extra == 1 ? " whole record" : " whole records") + " beyond the " +
                         std::to_string(count) + " its header counts; its header is damaged");
    }
}

// Checks one record file's header count against its length and, when the name count is
// known, every name field of the records that are not marked "D".
template <RecordKind kind>
Status checkRecordFile(FileSystem& fs, const std::string& path, const std::string& label,
                       long nameCount, const WrittenRecordFile* written, Findings& findings,
                       RecordTally* tally) {
    using Shape = RecordShape<kind>;
    const std::uint64_t recordSize = Shape::size;
    // A file just written answers from what its writer saw, unless a field might lie
    // above the name count: then it is read, so that each such field is named.
    if (written != nullptr && written->count >= 0 &&
        (nameCount < 0 || written->highestField <= static_cast<unsigned long>(nameCount))) {
        tally->count = written->count;
        tally->marked = written->marked;
        checkLength(label, written->size, written->count, recordSize, findings);
        return Status::ok();
    }
    std::unique_ptr<File> file;
    std::uint64_t size = 0;
    long count = -1;
    Status s = check::openCounted(fs, path, label, findings, &file, &size, &count);
    if (!s || count < 0) return s;
    tally->count = count;
    checkLength(label, size, count, recordSize, findings);

    // The records that are present are checked even when the file is short.
    std::uint64_t present = size / recordSize == 0 ? 0 : size / recordSize - 1;
    std::uint64_t toCheck = std::min<std::uint64_t>(present, static_cast<std::uint64_t>(count));
    // Blocks small enough to stay in the processor's cache between the read and the check.
    const std::uint64_t perBlock = (std::uint64_t{256} << 10) / recordSize;
    std::vector<unsigned char> block;
    for (std::uint64_t first = 1; first <= toCheck; first += perBlock) {
        std::uint64_t n = std::min(perBlock, toCheck - first + 1);
        block.resize(static_cast<std::size_t>(n * recordSize));
        s = check::readExactly(*file, first * recordSize, block.data(), block.size());
        if (!s) return s;
        for (std::uint64_t i = 0; i < n; ++i) {
            const unsigned char* record = block.data() + i * recordSize;
            if (isMarked<kind>(record)) {
                ++tally->marked;
                continue;
            }
            // Every field within the count is the rule, so one comparison per record
            // decides whether the fields are looked at one by one.
            if (nameCount < 0 || highestNameField<kind>(record) <= nameCount) continue;
            forEachNameField<kind>(record, [&](std::size_t f, std::uint16_t value) {
                if (value > nameCount)
                    findings.problem(label + " record " + std::to_string(first + i) +
                                     " field at byte " + std::to_string(Shape::nameFields[f] + 1) +
                                     " names " + std::to_string(value) + ", above the name count " +
                                     std::to_string(nameCount));
            });
        }
    }
    return file->close();
}

std::string countText(long count, const char* what) {
    return count < 0 ? std::string("no ") + what + " count" : std::to_string(count) + " " + what;
}

std::string plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Checks the three files at `paths` (empty: missing, with `missing` as the finding) and
// fills in the report's counts and summary.
Status checkSet(FileSystem& fs, const std::string (&paths)[3], const std::string (&labels)[3],
                const std::string (&missing)[3], const WrittenRecordFile* written,
                Findings& findings, CheckReport* report) {
    if (paths[0].empty()) {
        findings.problem(missing[0]);
    } else {
        Status s = check::checkNameFile(fs, paths[0], labels[0], findings, &report->nameCount);
        if (!s) return s;
    }
    // Without a usable name count there is nothing to compare the name fields with.
    const long fieldLimit = report->nameCount;

    RecordTally tallies[2];
    const RecordKind kinds[2] = {RecordKind::individual, RecordKind::marriage};
    for (int i = 0; i < 2; ++i) {
        if (paths[i + 1].empty()) {
            findings.problem(missing[i + 1]);
            continue;
        }
        Status s = withRecordKind(kinds[i], [&](auto kind) {
            return checkRecordFile<kind()>(fs, paths[i + 1], labels[i + 1], fieldLimit,
                                           written ? &written[i] : nullptr, findings, &tallies[i]);
        });
        if (!s) return s;
    }
    report->individualCount = tallies[0].count;
    report->marriageCount = tallies[1].count;

    report->sound = report->problemCount == 0;
    std::string summary = countText(report->nameCount, "names") + ", " +
                          countText(tallies[0].count, "individuals") + " (" +
                          std::to_string(tallies[0].marked) + " marked \"D\"), " +
                          countText(tallies[1].count, "marriages") + " (" +
                          std::to_string(tallies[1].marked) + " marked \"D\"): ";
    if (report->sound) {
        summary += "the database is sound";
    } else {
        summary += plural(report->problemCount, "problem", "problems") + " found";
        if (fieldLimit < 0) summary += "; name fields not checked without a name count";
    }
    if (report->warningCount > 0)
        summary += ", " + plural(report->warningCount, "warning", "warnings");
    report->summary = summary;
    return Status::ok();
}

}  // namespace

Status checkDatabase(FileSystem& fs, const std::string& directory, CheckReport* report) {
    *report = CheckReport();
    Findings findings(report);
    const std::string dir = directory.empty() ? directory : withFinalSeparator(directory);
    std::vector<DirectoryEntry> entries;
    Status s = fs.listDirectory(dir, &entries);
    if (!s) return s;

    const std::string labels[3] = {nameFileName, individualFileName, marriageFileName};
    std::string paths[3];
    std::string missing[3];
    for (int i = 0; i < 3; ++i) {
        std::string file = findFile(entries, labels[i], findings);
        if (!file.empty()) paths[i] = dir + file;
        missing[i] = labels[i] + ": missing from " + dir;
    }
    return checkSet(fs, paths, labels, missing, nullptr, findings, report);
}

Status checkDatabaseFiles(FileSystem& fs, const DatabaseFiles& files, CheckReport* report,
                          const WrittenRecordFile* written) {
    *report = CheckReport();
    Findings findings(report);
    const std::string given[3] = {files.nameFile, files.individualFile, files.marriageFile};
    std::string paths[3];
    std::string labels[3];
    std::string missing[3];
    for (int i = 0; i < 3; ++i) {
        labels[i] = fileNameOf(given[i]);
        int error = 0;
        if (fs.kindOf(given[i], &error) == FileKind::regular) paths[i] = given[i];
        if (error != 0) return fileFailure("examine", given[i], error);
        missing[i] = labels[i] + ": missing";
    }
    return checkSet(fs, paths, labels, missing, written, findings, report);
}

std::string formatCheckReport(const CheckReport& report) {
    std::string text;
    for (const CheckFinding& f : report.findings)
        text += (f.kind == CheckFinding::Kind::warning ? "warning: " : "") + f.text + "\n";
    long total = report.problemCount + report.warningCount;
    auto listed = static_cast<long>(report.findings.size());
    if (total > listed)
        text += "... and " + plural(total - listed, "more finding", "more findings") + "\n";
    text += report.summary + "\n";
    return text;
}

}  // namespace tolmir
