// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/rotation_journal.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <sstream>

#include "util/crc32.h"
#include "util/letter_case.h"
#include "util/synced_file.h"
#include "util/whole_file.h"

namespace tolmir {
namespace {

constexpr const char* firstLine = "TOLMIR.JNL 2\n";
constexpr const char* restoreLine = "restore\n";

std::string hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return text;
}

bool parseHex8(const std::string& text, std::uint32_t* value) {
    if (text.size() != 8) return false;
    std::uint32_t v = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        v = v << 4 | static_cast<std::uint32_t>(digit);
    }
    *value = v;
    return true;
}

std::string setLine(const JournalSet& set) {
    return "set " + set.base + " old " + (set.hadDat ? "1" : "0") + " size " +
           std::to_string(set.newFile.size) + " crc " + hex8(set.newFile.crc) + " files " +
           set.dat + " " + set.newer + " " + set.old + "\n";
}

std::string keepLine(const JournalKeep& keep) {
    return "keep " + keep.from + " " + keep.folder + " " + keep.to + "\n";
}

// "NAME2.OLD" -> "NAME2", "TOLMIR.FPR" -> "TOLMIR": what a kept file is a generation of.
std::string keptBase(const std::string& from) {
    if (capitals(from) == oldSetRecordName) return generationRecordBase;
    for (const char* base : rotatedBases)
        if (capitals(from) == oldNameOf(base)) return base;
    return "";
}

bool parseKeepLine(const std::string& line, JournalKeep* keep) {
    std::istringstream in(line);
    std::string word, rest;
    if (!(in >> word >> keep->from >> keep->folder >> keep->to) || (in >> rest)) return false;
    const std::string base = keptBase(keep->from);
    const std::size_t dot = keep->to.rfind('.');
    if (word != "keep" || base.empty() || capitals(keep->folder) != generationsFolderName ||
        dot == std::string::npos || capitals(keep->to.substr(0, dot)) != base)
        return false;
    const std::string digits = keep->to.substr(dot + 1);
    if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits == "000" || keep->to.substr(0, dot) != keep->from.substr(0, keep->from.rfind('.')))
        return false;
    return keepLine(*keep) == line + "\n";
}

bool spells(const std::string& name, const std::string& base, const char* ext) {
    return capitals(name) == base + "." + ext;
}

bool parseSetLine(const std::string& line, JournalSet* set) {
    std::istringstream in(line);
    std::string set_, old, size, crc, hadDat, crcText, files, rest;
    std::uint64_t bytes = 0;
    if (!(in >> set_ >> set->base >> old >> hadDat >> size >> bytes >> crc >> crcText >> files >>
          set->dat >> set->newer >> set->old))
        return false;
    if (in >> rest) return false;
    if (set_ != "set" || old != "old" || size != "size" || crc != "crc" || files != "files")
        return false;
    if (!spells(set->dat, set->base, "DAT") || !spells(set->newer, set->base, "NEW") ||
        !spells(set->old, set->base, "OLD"))
        return false;
    if (hadDat != "0" && hadDat != "1") return false;
    if (std::find(rotatedBases.begin(), rotatedBases.end(), set->base) == rotatedBases.end())
        return false;
    set->hadDat = hadDat == "1";
    set->newFile.size = bytes;
    // Only the one spelling this program writes: no other blanks, signs or leading zeros.
    return parseHex8(crcText, &set->newFile.crc) && setLine(*set) == line + "\n";
}

std::string ownFileLine(const JournalOwnFile& own) {
    return "file " + own.name + " size " + std::to_string(own.file.size) + " crc " +
           hex8(own.file.crc) + " from " + own.pending + "\n";
}

// Only a spelling of one of the system's own files: a journal must never make recovery
// rename anything else.
bool parseOwnFileLine(const std::string& line, JournalOwnFile* own) {
    std::istringstream in(line);
    std::string file, size, crc, crcText, from, rest;
    if (!(in >> file >> own->name >> size >> own->file.size >> crc >> crcText >> from >>
          own->pending) ||
        (in >> rest))
        return false;
    if (file != "file" || size != "size" || crc != "crc" || from != "from") return false;
    bool known = false;
    for (const OwnFileNames& names : ownFiles)
        known =
            known || (capitals(own->name) == names.name && capitals(own->pending) == names.pending);
    return known && parseHex8(crcText, &own->file.crc) && ownFileLine(*own) == line + "\n";
}

// The first line, and at `*sum` the line "sum ", eight hex digits, LF, and nothing after,
// with the sum of everything before it.
bool summed(const std::string& bytes, std::size_t* sum) {
    const std::string head = firstLine;
    *sum = bytes.rfind("sum ");
    const std::size_t at = *sum;
    if (at == std::string::npos || at < head.size() || bytes[at - 1] != '\n' ||
        bytes.compare(0, head.size(), head) != 0)
        return false;
    std::uint32_t expected = 0;
    return bytes.size() == at + 13 && bytes.back() == '\n' &&
           parseHex8(bytes.substr(at + 4, 8), &expected) && crc32(0, bytes.data(), at) == expected;
}

// The keeps, then the three sets, in the order of the renames, each once, then the
// system's own files, each once.
bool parseLines(const std::string& text, RotationJournal* parsed) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        JournalKeep keep;
        if (parsed->sets.empty() && parseKeepLine(line, &keep)) {
            parsed->keeps.push_back(keep);
            continue;
        }
        JournalOwnFile own;
        if (parsed->sets.size() == 3 && parseOwnFileLine(line, &own)) {
            for (const JournalOwnFile& before : parsed->ownFiles)
                if (capitals(before.name) == capitals(own.name)) return false;
            parsed->ownFiles.push_back(own);
            continue;
        }
        JournalSet set;
        if (parsed->sets.size() == 3 || !parseSetLine(line, &set) ||
            set.base != rotatedBases[parsed->sets.size()])
            return false;
        parsed->sets.push_back(set);
    }
    return parsed->sets.size() == 3;
}

// One generation, each file kept once.
bool oneGeneration(const std::vector<JournalKeep>& keeps) {
    for (std::size_t i = 0; i < keeps.size(); ++i)
        for (std::size_t j = 0; j < keeps.size(); ++j)
            if (keeps[i].folder != keeps[j].folder ||
                keeps[i].to.substr(keeps[i].to.size() - 3) !=
                    keeps[j].to.substr(keeps[j].to.size() - 3) ||
                (i != j && capitals(keeps[i].from) == capitals(keeps[j].from)))
                return false;
    return true;
}

}  // namespace

JournalSet plainSet(const std::string& base, bool hadDat, FileFingerprint newFile) {
    return {base, hadDat, newFile, datNameOf(base), newNameOf(base), oldNameOf(base)};
}

std::string encodeJournal(const RotationJournal& journal) {
    std::string text = firstLine;
    if (journal.newFilesCopyOld) text += restoreLine;
    for (const JournalKeep& keep : journal.keeps) text += keepLine(keep);
    for (const JournalSet& set : journal.sets) text += setLine(set);
    for (const JournalOwnFile& own : journal.ownFiles) text += ownFileLine(own);
    return text + "sum " + hex8(crc32(0, text.data(), text.size())) + "\n";
}

bool decodeJournal(const std::string& bytes, RotationJournal* journal) {
    std::size_t sum = 0;
    if (!summed(bytes, &sum)) return false;
    RotationJournal parsed;
    std::size_t body = std::string(firstLine).size();
    if (bytes.compare(body, std::string(restoreLine).size(), restoreLine) == 0) {
        parsed.newFilesCopyOld = true;
        body += std::string(restoreLine).size();
    }
    if (!parseLines(bytes.substr(body, sum - body), &parsed) || !oneGeneration(parsed.keeps))
        return false;
    *journal = parsed;
    return true;
}

Status regularFileAt(FileSystem& fs, const std::string& path, bool* exists) {
    int error = 0;
    const FileKind kind = fs.kindOf(path, &error);
    *exists = kind == FileKind::regular;
    return error == 0 ? Status::ok() : fileFailure("examine", path, error);
}

Status fingerprintFile(FileSystem& fs, const std::string& path, bool sync,
                       FileFingerprint* fingerprint) {
    std::unique_ptr<File> file;
    Status s = fs.openRead(path, &file);
    if (!s) return s;
    FileFingerprint found;
    std::vector<unsigned char> block(256 * 1024);
    for (;;) {
        std::size_t got = 0;
        s = file->readAt(found.size, block.data(), block.size(), &got);
        if (!s || got == 0) break;
        found.crc = crc32(found.crc, block.data(), got);
        found.size += got;
    }
    if (s && sync) s = file->sync();
    Status closed = file->close();
    if (s) s = closed;
    if (s) *fingerprint = found;
    return s;
}

Status writeJournal(const DataDirectory& directory, const RotationJournal& journal) {
    FileSystem& fs = directory.fs();
    const std::string path = directory.pathOf(journalName);
    FileAccess access;
    Status s = directory.ownFileAccess(&access);
    // Written in place: recovery tells a torn journal from a whole one by its sum, and a
    // temporary a crash left beside it would be a file recovery knows nothing of.
    if (s) s = writeFileSynced(fs, path, encodeJournal(journal), access);
    if (s) s = fs.syncDirectory(directory.path());
    return s;
}

Status findJournal(const DataDirectory& directory, std::string* path, bool* exists) {
    Status s = directory.findPath(journalName, path);
    if (!s) return s;
    int error = 0;
    *exists = directory.fs().kindOf(*path, &error) != FileKind::missing;
    return error == 0 ? Status::ok() : fileFailure("examine", *path, error);
}

Status readJournal(const DataDirectory& directory, JournalState* state, RotationJournal* journal) {
    FileSystem& fs = directory.fs();
    std::string path;
    bool exists = false;
    Status found = findJournal(directory, &path, &exists);
    if (!found) return found;
    if (!exists) {
        *state = JournalState::missing;
        return Status::ok();
    }
    std::string bytes;
    // A journal is a few lines; anything far longer is not one.
    Status s = readWholeFile(fs, path, &bytes, 64 * 1024);
    if (!s) return s;
    *state = decodeJournal(bytes, journal) ? JournalState::valid : JournalState::torn;
    return Status::ok();
}

}  // namespace tolmir
