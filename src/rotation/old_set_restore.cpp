#include "rotation/old_set_restore.h"

#include <memory>
#include <string>
#include <vector>

#include "db/database_check.h"
#include "rotation/file_rotation.h"
#include "rotation/old_set_record.h"
#include "rotation/rotation_journal.h"

namespace tolmir {
namespace {

struct SetFiles {
    std::string dat, old, newer;
    EntryIdentity datIdentity, oldIdentity;
};

Status refusal(const std::string& problem) {
    return Status::refused("cannot restore the .OLD set: " + problem + "; nothing was changed");
}

// A file of either set must be a plain file of its own.
Status plainFile(const std::string& path, const EntryIdentity& identity, const char* missing) {
    const std::string name = fileNameOf(path);
    if (identity.kind == FileKind::missing) return refusal(name + " is missing" + missing);
    if (identity.symbolicLink)
        return refusal(name + " is a symbolic link; the database files must be plain files");
    if (identity.kind == FileKind::directory) return refusal(name + " is a directory");
    if (identity.kind != FileKind::regular)
        return refusal(name + " is not a plain file (a FIFO or a device)");
    return Status::ok();
}

// What an unfinished rotation leaves must never be overwritten by the copies: recovery
// deals with it first, and when it could not, the restore does not begin.
Status noUnfinishedRotation(const DataDirectory& directory) {
    FileSystem& fs = directory.fs();
    std::vector<std::string> names = {journalName};
    for (const char* base : rotatedBases) names.push_back(std::string(base) + ".NEW");
    for (const std::string& name : names) {
        const std::string path = directory.pathOf(name);
        EntryIdentity identity;
        Status s = fs.entryIdentityOf(path, &identity);
        if (!s) return s;
        if (identity.kind != FileKind::missing)
            return refusal(fileNameOf(path) +
                           " of an unfinished replacement of the database files is there");
    }
    return Status::ok();
}

Status examineSets(const DataDirectory& directory, std::vector<SetFiles>* sets) {
    FileSystem& fs = directory.fs();
    Status unfinished = noUnfinishedRotation(directory);
    if (!unfinished) return unfinished;
    for (const char* base : rotatedBases) {
        SetFiles set;
        set.dat = directory.pathOf(std::string(base) + ".DAT");
        set.old = directory.pathOf(std::string(base) + ".OLD");
        set.newer = directory.pathOf(std::string(base) + ".NEW");
        Status s = fs.entryIdentityOf(set.old, &set.oldIdentity);
        if (s)
            s = plainFile(set.old, set.oldIdentity, ", so there is no earlier set to go back to");
        if (s) s = fs.entryIdentityOf(set.dat, &set.datIdentity);
        if (s)
            s = plainFile(set.dat, set.datIdentity,
                          ", and the present set, which becomes the .OLD set, must be whole");
        if (!s) return s;
        sets->push_back(set);
    }
    // Two names of one file would make a rename replace a file by itself.
    std::vector<std::pair<std::string, EntryIdentity>> files;
    for (const SetFiles& set : *sets) {
        files.push_back({set.dat, set.datIdentity});
        files.push_back({set.old, set.oldIdentity});
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (files[i].second.sameFileAs(files[j].second))
                return refusal(fileNameOf(files[i].first) + " and " + fileNameOf(files[j].first) +
                               " are one file under two names (hard links)");
    return Status::ok();
}

Status checkOldSet(FileSystem& fs, const std::vector<SetFiles>& sets) {
    CheckReport report;
    Status s = checkDatabaseFiles(fs, {sets[0].old, sets[1].old, sets[2].old}, &report);
    if (!s || report.sound) return s;
    std::string problems;
    int listed = 0;
    for (const CheckFinding& finding : report.findings)
        if (finding.kind == CheckFinding::Kind::problem && listed++ < 3)
            problems += finding.text + "; ";
    return refusal("the .OLD set fails its check: " + problems + report.summary);
}

std::string fingerprintText(const FileFingerprint& fingerprint) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(fingerprint.crc));
    return std::to_string(fingerprint.size) + " bytes with CRC-32 " + crc;
}

// The .OLD set must be exactly the one the record names: a file of another run's set (or
// one changed since) would make a mixed database.
Status matchRecord(FileSystem& fs, const std::vector<SetFiles>& sets, const OldSetRecord& record) {
    for (std::size_t i = 0; i < sets.size(); ++i) {
        FileFingerprint found;
        Status s = fingerprintFile(fs, sets[i].old, false, &found);
        if (!s) return s;
        if (found != record.old[i])
            return refusal(fileNameOf(sets[i].old) + " is not the file the last run kept as " +
                           oldNameOf(rotatedBases[i]) + " (" + oldSetRecordName + " records " +
                           fingerprintText(record.old[i]) + "; it has " + fingerprintText(found) +
                           "), so the .OLD set is not one whole set");
    }
    return Status::ok();
}

// After a restore of a set the record vouched for: what the check says of it, for the user.
void noteCheckOfRestored(const DataDirectory& directory, std::vector<std::string>* notes) {
    CheckReport report;
    Status s = checkDatabaseFiles(
        directory.fs(),
        {directory.pathOf(datNameOf(rotatedBases[0])), directory.pathOf(datNameOf(rotatedBases[1])),
         directory.pathOf(datNameOf(rotatedBases[2]))},
        &report);
    if (!s) {
        notes->push_back("the restored files could not be checked: " + s.message());
        return;
    }
    if (report.sound) return;
    std::string problems;
    int listed = 0;
    for (const CheckFinding& finding : report.findings)
        if (finding.kind == CheckFinding::Kind::problem && listed++ < 3)
            problems += finding.text + "; ";
    notes->push_back(
        "the restored set is the one the last run kept, byte for byte, but it fails "
        "the check of --check, as it did then: " +
        problems + report.summary);
}

Status copyFile(FileSystem& fs, const std::string& from, const std::string& to) {
    std::unique_ptr<File> in, out;
    Status s = fs.openRead(from, &in);
    if (s) s = fs.create(to, &out);
    std::vector<unsigned char> block(256 * 1024);
    for (std::uint64_t offset = 0; s;) {
        std::size_t got = 0;
        s = in->readAt(offset, block.data(), block.size(), &got);
        if (!s || got == 0) break;
        s = out->append(block.data(), got);
        offset += got;
    }
    for (std::unique_ptr<File>* file : {&in, &out})
        if (*file) {
            Status closed = (*file)->close();
            if (s) s = closed;
        }
    return s;
}

}  // namespace

Status restoreOldSet(const DataDirectory& directory, bool* committed,
                     std::vector<std::string>* notes) {
    *committed = false;
    FileSystem& fs = directory.fs();
    std::unique_ptr<DirectoryLock> lock;
    Status s = fs.lockDirectory(directory.path(), &lock);
    std::vector<SetFiles> sets;
    if (s) s = examineSets(directory, &sets);
    // Before the first read: a file another program changes from here to the commit point
    // ends the restore with nothing replaced.
    std::vector<SourceFile> sources;
    if (s) {
        std::vector<std::string> paths;
        for (const SetFiles& set : sets) paths.insert(paths.end(), {set.dat, set.old});
        s = identifySources(fs, paths, &sources);
    }
    // The record of the run that kept the .OLD set judges it; without one (a set kept by
    // an older version) the check does.
    RecordState recordState = RecordState::missing;
    OldSetRecord record;
    std::string recordPath;
    if (s) s = readOldSetRecord(directory, &recordState, &record, &recordPath);
    if (s && recordState == RecordState::damaged)
        s = refusal(fileNameOf(recordPath) +
                    ", the record of the .OLD set, is damaged (changed by hand?), so the .OLD "
                    "set cannot be told to be the one the last run kept. To have it judged by "
                    "its check alone, delete " +
                    fileNameOf(recordPath) + " and restore again");
    if (s)
        s = recordState == RecordState::valid ? matchRecord(fs, sets, record)
                                              : checkOldSet(fs, sets);
    if (!s) return s;
    for (const SetFiles& set : sets) {
        s = copyFile(fs, set.old, set.newer);
        if (!s) {
            for (const SetFiles& made : sets) fs.remove(made.newer);
            const std::string message = s.message() +
                                        "; nothing was renamed: the database files are as they "
                                        "were and the copies of the .OLD files have been removed";
            return s.code() == Status::Code::refused ? Status::refused(message)
                                                     : Status::ioError(message);
        }
    }
    NewDatabaseSet copies = NewDatabaseSet::existing(directory);
    const bool recorded = recordState == RecordState::valid;
    s = rotateFiles(copies, sources, committed,
                    recorded ? NewFiles::copiesOfRecordedOld : NewFiles::copiesOfOld);
    if (s && recorded) noteCheckOfRestored(directory, notes);
    return s;
}

}  // namespace tolmir
