// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/old_set_restore.h"

#include <memory>
#include <string>
#include <vector>

#include "db/database_check.h"
#include "rotation/file_rotation.h"
#include "rotation/generations.h"
#include "rotation/old_set_record.h"
#include "rotation/rotation_journal.h"

namespace tolmir {
namespace {

struct SetFiles {
    std::string dat, old, newer;
    std::string backup;  // the file restored: the .OLD, or the generation's
    EntryIdentity datIdentity, oldIdentity, backupIdentity;
};

// What is restored: the .OLD set, or a generation in TOLMIR.BAK.
struct Source {
    std::string name;    // ".OLD set", "generation 3"
    int generation = 0;  // 0 for the .OLD set
    std::string folder;  // the generations folder, for a generation
    Generation files;    // for a generation
};

Status refusalOf(const Source& source, const std::string& problem) {
    return Status::refused("cannot restore " + source.name + ": " + problem +
                           "; nothing was changed");
}

Status refusal(const std::string& problem) {
    return refusalOf(Source{"the .OLD set", 0, "", {}}, problem);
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
    for (const char* base : rotatedBases) names.push_back(newNameOf(base));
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

Status examineSets(const DataDirectory& directory, const Source& source,
                   std::vector<SetFiles>* sets) {
    FileSystem& fs = directory.fs();
    Status unfinished = noUnfinishedRotation(directory);
    if (!unfinished) return unfinished;
    for (std::size_t i = 0; i < rotatedBases.size(); ++i) {
        const char* base = rotatedBases[i];
        SetFiles set;
        set.dat = directory.pathOf(datNameOf(base));
        set.old = directory.pathOf(oldNameOf(base));
        set.newer = directory.pathOf(newNameOf(base));
        Status s = fs.entryIdentityOf(set.old, &set.oldIdentity);
        if (s && source.generation == 0) {
            set.backup = set.old;
            set.backupIdentity = set.oldIdentity;
            s = plainFile(set.old, set.oldIdentity, ", so there is no earlier set to go back to");
        } else if (s) {
            // The .OLD set, when there is one, becomes the newest generation.
            if (set.oldIdentity.kind != FileKind::missing)
                s = plainFile(set.old, set.oldIdentity, "");
            set.backup = source.folder + (source.files.files[i].empty()
                                              ? generationNameOf(base, source.generation)
                                              : source.files.files[i]);
            if (s) s = fs.entryIdentityOf(set.backup, &set.backupIdentity);
            if (s)
                s = plainFile(set.backup, set.backupIdentity,
                              (" from " + std::string(generationsFolderName) + ", so " +
                               source.name + " is not whole")
                                  .c_str());
        }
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
        if (set.oldIdentity.kind != FileKind::missing) files.push_back({set.old, set.oldIdentity});
        if (source.generation != 0) files.push_back({set.backup, set.backupIdentity});
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (files[i].second.sameFileAs(files[j].second))
                return refusal(fileNameOf(files[i].first) + " and " + fileNameOf(files[j].first) +
                               " are one file under two names (hard links)");
    return Status::ok();
}

Status checkOldSet(FileSystem& fs, const Source& source, const std::vector<SetFiles>& sets) {
    CheckReport report;
    Status s = checkDatabaseFiles(fs, {sets[0].backup, sets[1].backup, sets[2].backup}, &report);
    if (!s || report.sound) return s;
    std::string problems;
    int listed = 0;
    for (const CheckFinding& finding : report.findings)
        if (finding.kind == CheckFinding::Kind::problem && listed++ < 3)
            problems += finding.text + "; ";
    return refusalOf(source, source.name + " fails its check: " + problems + report.summary);
}

std::string fingerprintText(const FileFingerprint& fingerprint) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(fingerprint.crc));
    return std::to_string(fingerprint.size) + " bytes with CRC-32 " + crc;
}

// The .OLD set must be exactly the one the record names: a file of another run's set (or
// one changed since) would make a mixed database.
Status matchRecord(FileSystem& fs, const Source& source, const std::string& recordName,
                   const std::vector<SetFiles>& sets, const OldSetRecord& record) {
    for (std::size_t i = 0; i < sets.size(); ++i) {
        FileFingerprint found;
        Status s = fingerprintFile(fs, sets[i].backup, false, &found);
        if (!s) return s;
        if (found != record.old[i])
            return refusalOf(source, fileNameOf(sets[i].backup) + " is not the file " +
                                         (source.generation == 0 ? "the last run" : "its run") +
                                         " kept as " + oldNameOf(rotatedBases[i]) + " (" +
                                         recordName + " records " + fingerprintText(record.old[i]) +
                                         "; it has " + fingerprintText(found) + "), so " +
                                         source.name + " is not one whole set");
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

// The copy replaces the .DAT and brings the .OLD back: it is made no wider than either,
// so that neither a private original nor a private result is opened up by the restore.
Status copyFile(FileSystem& fs, const std::string& from, const std::string& to,
                const std::string& replaced) {
    std::unique_ptr<File> in, out;
    FileAccess old, dat;
    Status s = fs.accessOf(from, &old);
    if (s) s = fs.accessOf(replaced, &dat);
    if (s) s = fs.openRead(from, &in);
    if (s) s = fs.create(to, &out, narrowerAccess(dat, old));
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

// Before the first read: a file another program changes from here to the commit point
// ends the restore with nothing replaced.
Status identifySets(FileSystem& fs, const std::vector<SetFiles>& sets,
                    std::vector<SourceFile>* sources) {
    std::vector<std::string> paths;
    for (const SetFiles& set : sets) {
        paths.insert(paths.end(), {set.dat, set.old});
        if (set.backup != set.old) paths.push_back(set.backup);
    }
    return identifySources(fs, paths, sources);
}

struct KeptRecord {
    RecordState state = RecordState::missing;
    OldSetRecord record;
    std::string path;
};

Status readKeptRecord(const DataDirectory& directory, const Source& source, KeptRecord* kept) {
    if (source.generation == 0)
        return readOldSetRecord(directory, &kept->state, &kept->record, &kept->path);
    kept->path = source.folder + (source.files.files[3].empty()
                                      ? generationNameOf(generationRecordBase, source.generation)
                                      : source.files.files[3]);
    return readOldSetRecordAt(directory.fs(), kept->path, &kept->state, &kept->record);
}

// The record of the run that kept the set judges it; without one (a set kept by an
// older version) the check does.
Status judgeSet(FileSystem& fs, const Source& source, const std::vector<SetFiles>& sets,
                const KeptRecord& kept) {
    if (kept.state == RecordState::damaged)
        return refusalOf(source, fileNameOf(kept.path) + ", the record of " + source.name +
                                     ", is damaged (changed by hand?), so " + source.name +
                                     " cannot be told to be the one its run kept. To have it "
                                     "judged by its check alone, delete " +
                                     fileNameOf(kept.path) + " and restore again");
    return kept.state == RecordState::valid
               ? matchRecord(fs, source, fileNameOf(kept.path), sets, kept.record)
               : checkOldSet(fs, source, sets);
}

std::uint64_t bytesToCopy(const std::vector<SourceFile>& sources,
                          const std::vector<SetFiles>& sets) {
    std::uint64_t bytes = 0;
    for (const SourceFile& file : sources)
        for (const SetFiles& set : sets)
            if (file.path == set.backup) bytes += file.identity.size;
    return bytes;
}

// The copies are the set's from the first: a failure removes every one of them.
Status copySets(FileSystem& fs, const std::vector<SetFiles>& sets, NewDatabaseSet& copies) {
    for (const SetFiles& set : sets) {
        Status s = copyFile(fs, set.backup, set.newer, set.dat);
        if (!s) {
            const Status removed = copies.abandon();
            return std::move(s).annotated(
                "; nothing was renamed: the database files are as they were" +
                (removed ? std::string(" and the copies have been removed")
                         : ", but " + removed.message()));
        }
    }
    return Status::ok();
}

// The copies in place of the database files, by the rotation that replaces them.
Status rotateCopies(const DataDirectory& directory, const Source& source,
                    const std::vector<SourceFile>& sources, const KeptRecord& kept,
                    NewDatabaseSet& copies, bool* committed, std::vector<std::string>* notes,
                    const AlongsideCopies& alongside) {
    if (alongside) {
        Status s = alongside(copies);
        if (!s) {
            const Status removed = copies.abandon();
            return std::move(s).annotated(
                "; nothing was renamed: the database files are as they were" +
                (removed ? std::string(" and the copies of the .OLD files have been removed")
                         : ", but " + removed.message()));
        }
    }
    const bool recorded = kept.state == RecordState::valid;
    const NewFiles kind =
        source.generation == 0
            ? (recorded ? NewFiles::copiesOfRecordedOld : NewFiles::copiesOfOld)
            : (recorded ? NewFiles::copiesOfRecordedGeneration : NewFiles::copiesOfGeneration);
    Status s = rotateFiles(copies, sources, committed, kind);
    if (s && recorded) noteCheckOfRestored(directory, notes);
    return s;
}

Status restoreSet(const DataDirectory& directory, const Source& source, bool* committed,
                  std::vector<std::string>* notes, const AlongsideCopies& alongside) {
    *committed = false;
    FileSystem& fs = directory.fs();
    std::unique_ptr<DirectoryLock> lock;
    Status s = fs.lockDirectory(directory.path(), &lock);
    std::vector<SetFiles> sets;
    if (s) s = examineSets(directory, source, &sets);
    std::vector<SourceFile> sources;
    if (s) s = identifySets(fs, sets, &sources);
    KeptRecord kept;
    if (s) s = readKeptRecord(directory, source, &kept);
    if (s) s = judgeSet(fs, source, sets, kept);
    if (s) s = checkRoomForNewFiles(directory, bytesToCopy(sources, sets));
    if (!s) return s;
    NewDatabaseSet copies = NewDatabaseSet::existing(directory);
    s = copySets(fs, sets, copies);
    if (!s) return s;
    return rotateCopies(directory, source, sources, kept, copies, committed, notes, alongside);
}

}  // namespace

Status restoreOldSet(const DataDirectory& directory, bool* committed,
                     std::vector<std::string>* notes, const AlongsideCopies& alongside) {
    return restoreSet(directory, Source{"the .OLD set", 0, "", {}}, committed, notes, alongside);
}

Status restoreGeneration(const DataDirectory& directory, int number, bool* committed,
                         std::vector<std::string>* notes, const AlongsideCopies& alongside) {
    *committed = false;
    Source source{"generation " + std::to_string(number), number, "", {}};
    std::vector<Generation> generations;
    bool exists = false;
    Status s = findGenerationsFolder(directory, &source.folder, &exists);
    if (s) s = listGenerations(directory, &generations);
    if (!s) return s;
    for (const Generation& generation : generations)
        if (generation.number == number) source.files = generation;
    if (source.files.number == 0)
        return refusalOf(source, std::string(generationsFolderName) + " holds no generation " +
                                     std::to_string(number) +
                                     " (tolmir --restore --list shows those there are)");
    return restoreSet(directory, source, committed, notes, alongside);
}

}  // namespace tolmir
