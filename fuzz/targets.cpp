// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/targets.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "cli/apply_command.h"
#include "cli/cli_options.h"
#include "cli/edits_file.h"
#include "db/change_list.h"
#include "db/data_directory.h"
#include "db/database_check.h"
#include "db/layout.h"
#include "db/name_file_reader.h"
#include "db/record_count.h"
#include "db/record_file_reader.h"
#include "pipeline/dictionary.h"
#include "pipeline/name_table.h"
#include "pipeline/prefix_list.h"
#include "pipeline/spelling_rules.h"
#include "rotation/rotation_journal.h"
#include "rotation/rotation_recovery.h"
#include "support/array_store.h"
#include "support/control_block.h"
#include "testing/memory_file_system.h"
#include "util/letter_case.h"

namespace tolmir::testing {
namespace {

const std::string dataDir = "/data/";

std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::string_view()
                     : std::string_view(reinterpret_cast<const char*>(data), size);
}

// A refusal must say which file it is about.
std::string mustNameFile(const Status& s, const std::string& path) {
    if (s.message().find(path) == std::string::npos)
        return "a failure does not name " + path + ": " + s.message();
    return "";
}

class SilentRunView : public RunView {
  public:
    void announcePhase(const std::string&) override {}
    void startProgress() override {}
    void showProgress(std::int32_t, std::int32_t) override {}
    void showMessage(const std::vector<std::string>& lines) override {
        said.insert(said.end(), lines.begin(), lines.end());
    }
    void reportFailure(const Status& status) override { said.push_back(status.message()); }
    std::vector<std::string> said;
};

// Only the letters a to z change with case; the rest of the byte must stay.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return capitals(a) == capitals(b);
}

std::string readNames(FileSystem& fs, const std::string& path) {
    NameFileReader reader;
    Status s = reader.open(fs, path);
    if (!s) return "the name reader refuses a database the check finds sound: " + s.message();
    std::string name;
    for (std::int32_t i = 0; i < reader.count(); ++i) {
        s = reader.next(&name);
        if (!s) return "name " + std::to_string(i + 1) + " cannot be read: " + s.message();
    }
    return "";
}

std::string readRecords(FileSystem& fs, const std::string& path, RecordKind kind) {
    RecordFileReader reader;
    Status s = reader.open(fs, path, kind);
    if (!s) return "the record reader refuses a database the check finds sound: " + s.message();
    const std::uint8_t* record = nullptr;
    for (std::int32_t r = 1; r <= reader.count(); ++r) {
        s = reader.readRecord(r, &record);
        if (!s) return "record " + std::to_string(r) + " cannot be read: " + s.message();
    }
    return "";
}

// The database parts of a split input, written into `directory`.
void writeDatabase(MemoryFileSystem& fs, const std::vector<std::string_view>& parts,
                   const std::string& directory) {
    static const char* const names[] = {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"};
    for (std::size_t i = 0; i < 3 && i < parts.size(); ++i)
        fs.writeFile(directory + names[i], parts[i]);
}

}  // namespace

std::vector<std::string_view> splitFuzzInput(std::string_view input, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        std::size_t at = input.find(fuzzSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + fuzzSeparator.size());
    }
    parts.push_back(input);
    return parts;
}

std::string fuzzNameFile(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem fs;
    const std::string path = dataDir + "NAME2.DAT";
    fs.writeFile(path, asText(data, size));
    NameFileReader reader;
    Status s = reader.open(fs, path);
    if (!s) return mustNameFile(s, path);
    if (reader.count() < 0 || reader.count() > layout::maxNameCount)
        return "a count of " + std::to_string(reader.count()) + " was accepted";
    if ((static_cast<std::uint64_t>(reader.count()) + 1) * layout::nameRecordSize > size)
        return "a file shorter than its count was accepted";
    std::string name;
    for (std::int32_t i = 1; i <= reader.count(); ++i) {
        s = reader.next(&name);
        if (!s) return "name " + std::to_string(i) + " of an accepted file: " + s.message();
        std::string_view field = asText(data + i * layout::nameRecordSize + layout::nameFieldOffset,
                                        layout::nameFieldLength);
        if (name != field.substr(0, field.find('\0')))
            return "name " + std::to_string(i) + " differs from its field";
    }
    if (reader.next(&name)) return "a name beyond the count was handed out";
    return "";
}

std::string fuzzRecordFile(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "";
    RecordKind kind = data[0] % 2 == 0 ? RecordKind::individual : RecordKind::marriage;
    std::string_view bytes = asText(data + 1, size - 1);
    MemoryFileSystem fs;
    const std::string path =
        dataDir + (kind == RecordKind::individual ? "INDIV2.DAT" : "MARR2.DAT");
    fs.writeFile(path, bytes);
    RecordFileReader reader;
    Status s = reader.open(fs, path, kind);
    if (!s) return mustNameFile(s, path);
    std::size_t recordBytes = recordSize(kind);
    if (reader.count() < 0) return "a negative count was accepted";
    if ((static_cast<std::uint64_t>(reader.count()) + 1) * recordBytes > bytes.size())
        return "a file shorter than its count was accepted";
    if (asText(reader.header().data(), reader.header().size()) != bytes.substr(0, recordBytes))
        return "the header record is not the file's first record";
    const std::uint8_t* record = nullptr;
    for (std::int32_t r = 1; r <= reader.count(); ++r) {
        s = reader.readRecord(r, &record);
        if (!s) return "record " + std::to_string(r) + " of an accepted file: " + s.message();
        if (asText(record, recordBytes) != bytes.substr(r * recordBytes, recordBytes))
            return "record " + std::to_string(r) + " differs from the file";
    }
    if (reader.readRecord(reader.count() + 1, &record) || reader.readRecord(0, &record))
        return "a record outside the count was handed out";
    return "";
}

std::string fuzzRecordCount(const std::uint8_t* data, std::size_t size) {
    std::uint8_t header[layout::headerReadLength];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header, data, std::min(size, sizeof header));
    std::int32_t parsed = parseRecordCount(header);

    MemoryFileSystem fs;
    const std::string path = dataDir + "NAME2.DAT";
    fs.writeFile(path, asText(data, size));
    std::int32_t read = 0;
    Status s = readRecordCount(fs, path, &read);
    bool holdsCount = size >= layout::countTextOffset + layout::countTextLength;
    if (s.isOk() != holdsCount) return "readRecordCount accepts or refuses wrongly: " + s.message();
    if (!s) return mustNameFile(s, path);
    if (read != parsed) return "readRecordCount and parseRecordCount disagree";

    // What this system writes (counts are never negative) must read back the same.
    if (parsed >= 0 && parsed <= 999999999) {
        std::string written = formatNameHeader(parsed);
        if (written.size() != layout::nameRecordSize) return "a written header is not 21 bytes";
        if (parseRecordCount(reinterpret_cast<const std::uint8_t*>(written.data())) != parsed)
            return "a written header of " + std::to_string(parsed) + " reads back differently";
    }
    return "";
}

std::string fuzzChangeList(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem fs;
    fs.writeFile(dataDir + "CHANGES.LST", asText(data, size));
    DataDirectory directory(fs, dataDir);
    ChangeList list;
    Status s = openChangeList(directory, &list);
    if (!s) return "a change list cannot be made over a leftover one: " + s.message();
    ChangeRecord change;
    auto& [subject, replacement] = change;
    if (list.readChange(1, &change)) return "a leftover change list was reused";
    // The input's whole records, written as changes, read back as written.
    auto whole = static_cast<std::int32_t>(size / layout::changeRecordSize);
    for (std::int32_t r = 1; r <= whole; ++r) {
        const std::uint8_t* at = data + (r - 1) * layout::changeRecordSize;
        s = list.writeChange(r, {at[0] | at[1] << 8, at[2] | at[3] << 8});
        if (!s) return "change " + std::to_string(r) + " cannot be written: " + s.message();
    }
    for (std::int32_t r = 1; r <= whole; ++r) {
        s = list.readChange(r, &change);
        const std::uint8_t* at = data + (r - 1) * layout::changeRecordSize;
        if (!s || subject != (at[0] | at[1] << 8) || replacement != (at[2] | at[3] << 8))
            return "change " + std::to_string(r) + " does not read as written";
    }
    s = list.readChange(whole + 1, &change);
    if (s) return "a change beyond the end of the file was read";
    if (std::string problem = mustNameFile(s, dataDir + "CHANGES.LST"); !problem.empty())
        return problem;
    // Writing past the last record makes one more.
    std::int32_t wantSubject = size > 0 ? data[0] * 257 : 1, wantReplacement = 65535;
    s = list.writeChange(whole + 1, {wantSubject, wantReplacement});
    if (s) s = list.readChange(whole + 1, &change);
    if (!s || subject != wantSubject || replacement != wantReplacement)
        return "a written change does not read back";
    if (list.writeChange(1, {65536, 0}) || list.writeChange(0, {1, 1}))
        return "a change that cannot be stored was written";
    s = list.close();
    if (!s) return s.message();
    s = deleteChangeList(directory);
    if (!s || fs.fileBytes(dataDir + "CHANGES.LST")) return "the change list was not deleted";
    return "";
}

std::string fuzzPrefixList(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem fs;
    fs.writeFile(dataDir + "TOLMIR.PFX", asText(data, size));
    DataDirectory directory(fs, dataDir);
    PrefixList prefixes;
    Status s = PrefixList::read(directory, &prefixes);
    if (!s) return "a readable prefix list is refused: " + s.message();

    // Names as the name file holds them: up to 17 bytes, taken from the same input so
    // that they meet the prefixes.
    std::string_view text = asText(data, size);
    SpellingRules all{true, true, true};
    for (std::size_t at = 0; at < text.size(); at += 7) {
        std::string_view name = text.substr(at, layout::nameFieldLength);
        name = name.substr(0, name.find('\0'));
        for (const SpellingRules& rules : {SpellingRules{}, all}) {
            std::string spelled = applySpellingRules(name, rules, prefixes);
            std::string_view kept = name.substr(0, spelled.size());
            if (spelled.size() > name.size() || !sameIgnoringCase(spelled, kept) ||
                name.find_last_not_of(' ') + 1 != spelled.size())
                return "the spelling rules changed more than the case of \"" + std::string(name) +
                       "\": \"" + spelled + "\"";
        }
        const std::string* found = prefixes.find(name);
        if (found && !sameIgnoringCase(*found, name))
            return "the prefix list answers a line that differs from the name";
    }
    return "";
}

std::string fuzzDictionary(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem fs;
    fs.writeFile(dataDir + "TOLMIR.DCT", asText(data, size));
    DataDirectory directory(fs, dataDir);
    Dictionary dictionary;
    Status s = Dictionary::read(directory, &dictionary);
    if (!s) return "a readable dictionary is refused: " + s.message();

    std::string_view text = asText(data, size);
    std::vector<NameText> names;
    for (std::size_t at = 0; at < text.size() && names.size() < 200; at += 5)
        names.push_back(paddedName(text.substr(at, layout::nameLength)));
    ControlBlock cb;
    NameTable table;
    std::vector<std::string> failureLines;
    if (!NameTable::create(cb, static_cast<std::int32_t>(names.size()), &table, &failureLines))
        return "a small name table cannot be made";
    for (std::size_t i = 0; i < names.size(); ++i) {
        NameEntry entry;
        entry.name = names[i];
        entry.oldNumber = static_cast<std::int32_t>(i + 1);
        table.put(entry.oldNumber, entry);
    }
    applyDictionary(dictionary, table);
    std::string problem;
    for (std::size_t i = 0; i < names.size() && problem.empty(); ++i) {
        NameEntry entry;
        table.get(static_cast<std::int32_t>(i + 1), &entry);
        auto view = [](const NameText& n) {
            return std::string_view(reinterpret_cast<const char*>(n.data()), n.size());
        };
        if (!sameIgnoringCase(view(entry.name), view(names[i])))
            problem = "the dictionary changed more than the case of a name";
        if (entry.oldNumber != static_cast<std::int32_t>(i + 1))
            problem = "the dictionary changed an entry's number";
    }
    releaseAllArrays();
    return problem;
}

std::string fuzzEdits(const std::uint8_t* data, std::size_t size) {
    std::string_view text = asText(data, size);
    for (cli::TextEncoding encoding : {cli::TextEncoding::utf8, cli::TextEncoding::cp437}) {
        std::vector<cli::EditAction> parsed;
        Status s = cli::parseEdits(text, "EDITS", encoding, &parsed);
        if (!s && s.message().rfind("EDITS line ", 0) != 0)
            return "a refusal does not give the file and line: " + s.message();
        long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
        long last = 0;
        for (const cli::EditAction& action : parsed) {
            if (action.line <= last || action.line > lines) return "an action has a wrong line";
            last = action.line;
            if (action.kind == cli::EditAction::Kind::remove && !action.newText.empty())
                return "a delete carries a new text";
        }

        MemoryFileSystem fs;
        fs.writeFile("/EDITS", text);
        std::vector<cli::EditAction> read;
        Status r = cli::readEditsFile(fs, "/EDITS", encoding, &read);
        if (r.isOk() != s.isOk() || read.size() != parsed.size())
            return "reading the file and parsing its text disagree";
    }
    return "";
}

std::string fuzzCheck(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem fs;
    writeDatabase(fs, splitFuzzInput(asText(data, size), 3), dataDir);
    fs.addDirectory(dataDir);
    CheckReport report;
    Status s = checkDatabase(fs, dataDir, &report);
    if (!s) return mustNameFile(s, dataDir);
    if (report.findings.size() > maxListedFindings) return "too many findings listed";
    if (static_cast<long>(report.findings.size()) > report.problemCount + report.warningCount)
        return "more findings listed than counted";
    if (report.sound != (report.problemCount == 0)) return "the verdict and the count disagree";
    for (const CheckFinding& finding : report.findings)
        if (finding.text.find(".DAT") == std::string::npos)
            return "a finding names no file: " + finding.text;
    formatCheckReport(report);
    if (!report.sound) return "";
    std::string problem = readNames(fs, dataDir + "NAME2.DAT");
    if (problem.empty()) problem = readRecords(fs, dataDir + "INDIV2.DAT", RecordKind::individual);
    if (problem.empty()) problem = readRecords(fs, dataDir + "MARR2.DAT", RecordKind::marriage);
    return problem;
}

std::string fuzzApply(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "";
    std::vector<std::string_view> parts = splitFuzzInput(asText(data, size), 6);
    MemoryFileSystem fs;
    writeDatabase(fs, parts, dataDir);
    fs.addDirectory(dataDir);
    fs.addDirectory("/out/");
    fs.writeFile("/EDITS", parts.size() > 3 ? parts[3] : std::string_view());
    if (parts.size() > 4) fs.writeFile(dataDir + "TOLMIR.PFX", parts[4]);
    if (parts.size() > 5) fs.writeFile(dataDir + "TOLMIR.DCT", parts[5]);
    std::map<std::string, MemoryFileSystem::Bytes> before = fs.snapshot();

    CheckReport inputReport;
    bool soundInput = checkDatabase(fs, dataDir, &inputReport) && inputReport.sound;

    cli::CliOptions options;
    options.command = cli::Command::apply;
    options.editsPath = "/EDITS";
    options.outputDir = "/out/";
    options.directory = dataDir;
    options.rules = {data[0] % 2 == 1, data[0] % 4 >= 2, data[0] % 8 >= 4};
    SilentRunView view;
    int status = cli::runApply(fs, options, view);
    releaseAllArrays();

    std::map<std::string, MemoryFileSystem::Bytes> after = fs.snapshot();
    for (const auto& [path, bytes] : before) {
        if (path.rfind(dataDir, 0) != 0) continue;
        auto it = after.find(path);
        if (it == after.end() || it->second != bytes) return "--apply --output changed " + path;
    }
    for (const auto& [path, bytes] : after)
        if (path.rfind(dataDir, 0) == 0 && !before.count(path))
            return "--apply --output made " + path;
    if (status != 0) {
        if (after != before) return "a refused run left files behind";
        if (view.said.empty()) return "a refused run said nothing";
        return "";
    }
    if (status == 0 && soundInput) {
        CheckReport outputReport;
        Status s = checkDatabase(fs, "/out/", &outputReport);
        if (!s || !outputReport.sound)
            return "a sound database became unsound: " +
                   (s ? formatCheckReport(outputReport) : s.message());
    }
    return "";
}

std::string fuzzJournal(const std::uint8_t* data, std::size_t size) {
    static const char* const names[] = {"NAME2.DAT",  "NAME2.NEW",  "NAME2.OLD",
                                        "INDIV2.DAT", "INDIV2.NEW", "INDIV2.OLD",
                                        "MARR2.DAT",  "MARR2.NEW",  "MARR2.OLD"};
    const std::vector<std::string_view> parts = splitFuzzInput(asText(data, size), 10);
    const std::string journalBytes(parts[0]);
    RotationJournal decoded;
    const bool whole = decodeJournal(journalBytes, &decoded);
    if (whole && encodeJournal(decoded) != journalBytes)
        return "a journal was accepted that is not written so";

    MemoryFileSystem fs;
    fs.addDirectory(dataDir);
    fs.writeFile(dataDir + journalName, journalBytes);
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (!parts[i].empty()) fs.writeFile(dataDir + names[i - 1], parts[i]);
    const DataDirectory directory(fs, dataDir);
    JournalState state = JournalState::missing;
    RotationJournal read;
    Status s = readJournal(directory, &state, &read);
    if (!s) return "the journal cannot be read: " + s.message();
    if ((state == JournalState::valid) != whole) return "the reader and the decoder disagree";

    const std::map<std::string, MemoryFileSystem::Bytes> before = fs.snapshot();
    std::vector<std::string> done;
    s = recoverInterruptedRotation(directory, &done);
    if (!s) {
        if (s.message().empty()) return "a failed recovery says nothing";
        if (fs.snapshot() != before) return "a failed recovery changed the directory";
        return "";
    }
    if (done.empty()) return "a recovery that did something says nothing";
    if (fs.fileBytes(dataDir + journalName)) return "the journal is left after a recovery";
    // A journal of which nothing happened (no .NEW left, no .DAT the recorded new file) is
    // removed, and that is all that may change.
    bool discarded = false;
    for (const std::string& line : done)
        discarded = discarded || line.find("described nothing that happened") != std::string::npos;
    if (discarded) {
        std::map<std::string, MemoryFileSystem::Bytes> kept = before;
        kept.erase(dataDir + journalName);
        return fs.snapshot() == kept ? "" : "a journal of nothing was removed, and more changed";
    }
    auto was = [&](const std::string& name) -> const MemoryFileSystem::Bytes* {
        auto it = before.find(dataDir + name);
        return it == before.end() ? nullptr : &it->second;
    };
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string b = base;
        if (fs.fileBytes(dataDir + b + ".NEW")) return b + ".NEW is left after a recovery";
        const MemoryFileSystem::Bytes* dat = fs.fileBytes(dataDir + b + ".DAT");
        const MemoryFileSystem::Bytes* old = fs.fileBytes(dataDir + b + ".OLD");
        if (!whole) {
            // Nothing was committed: the originals stay as they were.
            if ((dat == nullptr) != (was(b + ".DAT") == nullptr) ||
                (dat && *dat != *was(b + ".DAT")))
                return b + ".DAT changed though the journal was torn";
            continue;
        }
        // The original, wherever it was, is the .OLD now.
        const MemoryFileSystem::Bytes* original =
            was(b + ".NEW") && was(b + ".DAT") ? was(b + ".DAT") : was(b + ".OLD");
        if (original && (!old || *old != *original)) return "the original of " + b + " is lost";
        const JournalSet* set = nullptr;
        for (const JournalSet& each : decoded.sets)
            if (each.base == b) set = &each;
        if (set == nullptr) continue;
        if (!dat) return b + ".DAT is missing after the replacement";
        FileFingerprint found;
        s = fingerprintFile(fs, dataDir + b + ".DAT", false, &found);
        if (!s || !(found == set->newFile)) return b + ".DAT is not the recorded new file";
    }
    return "";
}

const std::vector<FuzzTarget>& fuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
#include "fuzz_target_table.inc"
    };
    return targets;
}

}  // namespace tolmir::testing
