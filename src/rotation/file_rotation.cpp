// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/file_rotation.h"

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "db/database_check.h"
#include "rotation/generations.h"
#include "rotation/old_set_record.h"
#include "rotation/rotation_journal.h"
#include "rotation/rotation_roll_forward.h"
#include "util/held_signals.h"
#include "util/letter_case.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

Status failedWith(const Status& failure, const std::string& state) {
    return failure.annotated("; " + state);
}

// Nothing was renamed: the database is as it was. The new files are removed, so that a
// run that did not finish leaves nothing behind.
Status failedUnchanged(NewDatabaseSet& newSet, const Status& failure) {
    const Status removed = newSet.abandon();
    if (!removed)
        return failedWith(
            failure,
            "nothing was renamed: the database files are as they were, but " + removed.message());
    return failedWith(failure,
                      "nothing was renamed: the database files are as they were and the new "
                      "files have been removed");
}

// Whether a file is at `path`, for a name the rotation renames to or from: something
// other than a file there (a directory, say) would make a rename fail after the commit
// point, and a link would be renamed instead of its file, so both are refused before it.
Status fileOrNothingAt(FileSystem& fs, const std::string& path, bool* exists) {
    int error = 0;
    const FileKind kind = fs.entryKindOf(path, &error);
    *exists = kind == FileKind::regular;
    if (error != 0) return fileFailure("examine", path, error);
    if (kind == FileKind::directory)
        return Status::refused(path + " is a directory where a database file belongs");
    if (kind != FileKind::regular && kind != FileKind::missing) return notRegularFile(path, kind);
    return Status::ok();
}

bool isListed(const std::vector<DirectoryEntry>& entries, const std::string& plain) {
    return std::any_of(entries.begin(), entries.end(), [&](const DirectoryEntry& entry) {
        return !entry.isDirectory && capitals(entry.name) == plain;
    });
}

// `base.ext` in the letter case of `sibling`, a name of the same set: a file the rotation
// makes keeps the case of the set it belongs to.
std::string besides(const std::string& sibling, const std::string& base, const std::string& ext) {
    const std::string name = base + "." + ext;
    return isAllSmall(sibling) ? smalls(name) : name;
}

// The set's files by their exact names: the .NEW file as it is; the .DAT and the .OLD
// as they are, or, when missing, in the case of the .NEW and the .DAT. A .DAT that cannot
// be examined must not be taken for missing, or the journal would record no .OLD to
// keep and the rename of the .NEW file would replace the original.
Status findSet(const DataDirectory& directory, const std::vector<DirectoryEntry>& entries,
               const std::string& base, JournalSet* set) {
    FileSystem& fs = directory.fs();
    bool hasNew = false, hasOld = false;
    const std::string newer = directory.pathOf(newNameOf(base));
    const std::string dat = directory.pathOf(datNameOf(base));
    const std::string old = directory.pathOf(oldNameOf(base));
    Status s = fileOrNothingAt(fs, dat, &set->hadDat);
    if (s) s = fileOrNothingAt(fs, newer, &hasNew);
    if (s) s = fileOrNothingAt(fs, old, &hasOld);
    // Each lookup lists the directory again; one whose listing failed gives the name in
    // the case of creation, which a file listed before may not have.
    if (s && !set->hadDat && isListed(entries, datNameOf(base)))
        s = Status::ioError("cannot examine " + dat);
    if (s && !hasOld && isListed(entries, oldNameOf(base)))
        s = Status::ioError("cannot examine " + old);
    if (!s) return s;
    if (!hasNew)
        return Status::notFound("cannot replace " + fileNameOf(dat) + ": " + fileNameOf(newer) +
                                " is missing");
    set->base = base;
    set->newer = fileNameOf(newer);
    set->dat = set->hadDat ? fileNameOf(dat) : besides(set->newer, base, "DAT");
    set->old = hasOld ? fileNameOf(old) : besides(set->dat, base, "OLD");
    return Status::ok();
}

Status checkNewSet(FileSystem& fs, const std::vector<std::string>& newFiles,
                   const WrittenRecordFile* written) {
    CheckReport report;
    Status s = checkDatabaseFiles(fs, {newFiles[0], newFiles[1], newFiles[2]}, &report, written);
    if (!s || report.sound) return s;
    std::string text = "the new files fail their check before replacing the old ones: ";
    for (std::size_t i = 0; i < report.findings.size() && i < 3; ++i)
        if (report.findings[i].kind == CheckFinding::Kind::problem)
            text += report.findings[i].text + "; ";
    return Status::badData(text + report.summary);
}

// Every rename of the rotation, as the system would judge it now: one it refuses after
// the commit point costs an undo.
Status checkRenames(const DataDirectory& directory, const RotationJournal& journal) {
    FileSystem& fs = directory.fs();
    for (const JournalSet& set : journal.sets) {
        const std::string dat = directory.path() + set.dat;
        Status s = set.hadDat ? fs.checkRename(dat, directory.path() + set.old) : Status::ok();
        if (s) s = fs.checkRename(directory.path() + set.newer, dat);
        if (!s) return s;
    }
    for (const JournalOwnFile& own : journal.ownFiles) {
        Status s = fs.checkRename(directory.path() + own.pending, directory.path() + own.name);
        if (!s) return s;
    }
    return Status::ok();
}

std::string howItChanged(const FileIdentity& before, const FileIdentity& now) {
    if (before.device != now.device || before.inode != now.inode)
        return "another file has taken its place";
    if (before.size != now.size)
        return "its size went from " + std::to_string(before.size) + " to " +
               std::to_string(now.size) + " bytes";
    return "it has been written to";
}

// The record of the set this rotation keeps as .OLD, when it keeps a whole one: the .DAT
// files as they are now, and the .NEW files that replace them. Written under its pending
// name as a file of the new set, which the rotation puts in place with the database files.
Status writeRecordOfOldSet(NewDatabaseSet& newSet, const RotationJournal& journal) {
    const DataDirectory& directory = newSet.directory();
    OldSetRecord record;
    for (std::size_t i = 0; i < journal.sets.size(); ++i) {
        if (!journal.sets[i].hadDat) return Status::ok();
        record.dat[i] = journal.sets[i].newFile;
    }
    for (std::size_t i = 0; i < journal.sets.size(); ++i) {
        Status s = fingerprintFile(directory.fs(), directory.path() + journal.sets[i].dat, false,
                                   &record.old[i]);
        if (!s) return s;
    }
    return newSet.writeOwnFile(oldSetRecordFile, encodeOldSetRecord(record),
                               NewDatabaseSet::OwnFileWrite::replace);
}

bool copiesOfOld(NewFiles kind) {
    return kind == NewFiles::copiesOfOld || kind == NewFiles::copiesOfRecordedOld;
}

bool checked(NewFiles kind) {
    return kind != NewFiles::copiesOfRecordedOld && kind != NewFiles::copiesOfRecordedGeneration;
}

// The files of the .OLD set that the renames would replace, and its record, to be kept as
// the next generation; the folder is made when it is missing.
Status planKeeps(const DataDirectory& directory, RotationJournal* journal,
                 std::string* madeFolder) {
    FileSystem& fs = directory.fs();
    std::vector<std::string> kept;
    for (const JournalSet& set : journal->sets) {
        bool hasOld = false;
        Status s =
            set.hadDat ? regularFileAt(fs, directory.path() + set.old, &hasOld) : Status::ok();
        if (!s) return s;
        if (hasOld) kept.push_back(set.old);
    }
    if (kept.empty()) return Status::ok();
    std::string record;
    bool hasRecord = false;
    Status s = directory.findPath(oldSetRecordName, &record);
    if (s) s = regularFileAt(fs, record, &hasRecord);
    if (s && hasRecord) kept.push_back(fileNameOf(record));
    std::string folder;
    int number = 0;
    bool made = false;
    if (s) s = prepareNextGeneration(directory, &folder, &number, &made);
    if (made) *madeFolder = folder;
    for (const std::string& from : kept) {
        if (!s) break;
        const std::string base = from.substr(0, from.rfind('.'));
        journal->keeps.push_back({from, fileNameOf(folder.substr(0, folder.size() - 1)),
                                  generationNameOf(base, number)});
        s = fs.checkRename(directory.path() + from, folder + journal->keeps.back().to);
    }
    return s;
}

// The sets to rotate, by their exact names, and the paths of their .NEW files.
Status findSets(const DataDirectory& directory, RotationJournal* journal,
                std::vector<std::string>* newFiles) {
    std::vector<DirectoryEntry> entries;
    Status s = directory.fs().listDirectory(directory.path(), &entries);
    if (s) s = refuseSecondSpellings(directory);
    for (std::size_t i = 0; s && i < rotatedBases.size(); ++i) {
        JournalSet set;
        s = findSet(directory, entries, rotatedBases[i], &set);
        journal->sets.push_back(set);
        newFiles->push_back(directory.path() + set.newer);
    }
    return s;
}

// A journal here would belong to an earlier rotation that nobody finished; writing
// ours over it would lose what it records.
Status refuseEarlierJournal(const DataDirectory& directory, std::string* journalPath) {
    bool journalThere = false;
    Status s = findJournal(directory, journalPath, &journalThere);
    if (s && journalThere)
        s = Status::refused(std::string(journalName) +
                            " of an interrupted earlier run is still there");
    return s;
}

// Everything the journal records but the keeps: the new files checked and fingerprinted,
// the record of the .OLD set and the system's own files written, every rename judged.
Status prepareJournal(NewDatabaseSet& newSet, NewFiles kind, const WrittenSet& written,
                      const std::vector<std::string>& newFiles, RotationJournal* journal) {
    const DataDirectory& directory = newSet.directory();
    FileSystem& fs = directory.fs();
    Status s = Status::ok();
    if (checked(kind)) s = checkNewSet(fs, newFiles, written.recordFiles);
    for (std::size_t i = 0; s && i < newFiles.size(); ++i) {
        if (written.fingerprints[i])
            journal->sets[i].newFile = *written.fingerprints[i];
        else
            s = fingerprintFile(fs, newFiles[i], true, &journal->sets[i].newFile);
    }
    if (s) s = writeRecordOfOldSet(newSet, *journal);
    // A file appended to (the change report) is renamed after every file replaced whole (the
    // record): an undo, which puts each of those back, never meets it in place, and what it
    // replaced is gone (rollForward).
    for (const bool appended : {false, true})
        for (const NewDatabaseSet::WrittenOwnFile& own : newSet.ownFiles())
            if (own.appended == appended)
                journal->ownFiles.push_back({own.name, own.pending, {own.size, own.crc}});
    if (s) s = fs.syncDirectory(directory.path());
    if (s) s = checkRenames(directory, *journal);
    return s;
}

// Nothing was renamed, and a folder for the generations made by this rotation goes too.
Status abandonRotation(NewDatabaseSet& newSet, const std::string& madeFolder,
                       const Status& failure) {
    FileSystem& fs = newSet.directory().fs();
    // An empty folder left behind harms nothing; `failure` is what the user is told.
    if (!madeFolder.empty() && fs.removeDirectory(madeFolder))
        fs.syncDirectory(newSet.directory().path()).ignoreFailure();
    return failedUnchanged(newSet, failure);
}

// The last checks before the commit point, with the signals held.
Status readyToCommit(const DataDirectory& directory, const std::vector<SourceFile>& sources) {
    // A stop asked for before this point still ends the run with the database as it was:
    // only a signal that comes once the rotation has begun waits for its end.
    if (const int signal = stopSignalNotedOrHeld())
        return Status::refused("the run was stopped by " + signalName(signal) +
                               " before replacing the database files");
    FileSystem& fs = directory.fs();
    Status s = checkSourcesUnchanged(fs, sources);
    // The files were made in the directory that was opened; its name must still lead there,
    // or the user would find the database replaced somewhere else than where it was named.
    if (s) s = fs.checkDirectoryUnmoved(directory.path());
    return s;
}

// The journal may be there in part or even whole; without it the .NEW files mean
// nothing. One that cannot be removed may yet commit the rotation at the next start.
Status journalUnwritten(NewDatabaseSet& newSet, const std::string& madeFolder,
                        const std::string& journalPath, const Status& failure, bool* committed) {
    const DataDirectory& directory = newSet.directory();
    FileSystem& fs = directory.fs();
    Status removed = fs.remove(journalPath);
    if (!removed && fs.kindOf(journalPath) != FileKind::missing) {
        *committed = true;
        newSet.release();
        return failure.annotated("; " + removed.message() + ": when " + journalName +
                                 " is whole, the next start of tolmir finishes the "
                                 "replacement of the database files, else it removes "
                                 "the new files");
    }
    // Should the removal not reach the disk, the next start reads the journal as after
    // a crash; the journal's failure is the one told.
    fs.syncDirectory(directory.path()).ignoreFailure();
    return abandonRotation(newSet, madeFolder, failure);
}

// From here the journal decides what becomes of the new files: the renames keep them,
// an undo removes them.
Status commit(NewDatabaseSet& newSet, const RotationJournal& journal, NewFiles kind,
              bool* committed) {
    const DataDirectory& directory = newSet.directory();
    newSet.release();
    RollForwardEnd end = RollForwardEnd::kept;
    Status s = rollForward(directory, journal, false, &end);
    *committed = end != RollForwardEnd::undone;
    // A restore removes no generation: going back and forth among them loses none.
    if (s && end == RollForwardEnd::replaced && kind == NewFiles::made)
        removeOldGenerations(directory);
    return s;
}

}  // namespace

Status checkRoomForNewFiles(const DataDirectory& target, std::uint64_t bytes) {
    // The journal, the record, the change list and the dictionary's new lines.
    constexpr std::uint64_t besides = 64 * 1024;
    std::uint64_t room = 0;
    Status s = target.fs().freeSpace(target.path(), &room);
    if (!s || room >= bytes + besides) return s;
    std::string folder;
    bool generations = false;
    // Only for the advice in the message: without the folder it gives none.
    findGenerationsFolder(target, &folder, &generations).ignoreFailure();
    return Status::refused("there is no room for the new files on the disk of " + target.path() +
                           ": they need " + std::to_string((bytes + besides + 1023) / 1024) +
                           " KB, and " + std::to_string(room / 1024) + " KB are free" +
                           (generations
                                ? ", the earlier generations in " + folder +
                                      " taking their share (delete the oldest of them to make room)"
                                : std::string()) +
                           ". Nothing was written");
}

Status checkSourcesUnchanged(FileSystem& fs, const std::vector<SourceFile>& sources,
                             SourceCheck check) {
    for (const SourceFile& source : sources) {
        FileIdentity now;
        Status s = fs.identify(source.path, &now);
        const bool exists = s || s.code() != Status::Code::notFound;
        if (exists && !s) return s;
        std::string change;
        if (exists != source.exists)
            change = exists ? "it has appeared" : "it has gone";
        else if (exists && now != source.identity)
            change = howItChanged(source.identity, now);
        if (!change.empty())
            return Status::refused(source.path + " changed while tolmir was working on it (" +
                                   change +
                                   "): another program wrote to the database, and the new files "
                                   "do not hold what it wrote. Close that program and run tolmir "
                                   "again");
    }
    if (check == SourceCheck::identity || sources.empty() || !sources.front().content)
        return Status::ok();
    std::vector<std::optional<FileFingerprint>> began, now;
    std::vector<std::string> paths;
    for (const SourceFile& source : sources) paths.push_back(source.path);
    Status s = sources.front().content->sums(&began);
    if (s) s = sumFiles(fs, paths, contentThreads(), &now);
    if (!s) return s;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (began[i] != now[i])
            return Status::refused(
                sources[i].path +
                " changed while tolmir was working on it (its content is not what it was, "
                "though its size and times are): another program wrote to the database, "
                "perhaps through a mapping of the file, and the new files do not hold what it "
                "wrote. Close that program and run tolmir again");
    return Status::ok();
}

Status identifySources(FileSystem& fs, const std::vector<std::string>& paths,
                       std::vector<SourceFile>* sources) {
    sources->clear();
    for (const std::string& path : paths) {
        SourceFile source;
        source.path = path;
        Status s = fs.identify(path, &source.identity);
        if (!s && s.code() != Status::Code::notFound) return s;
        source.exists = s.isOk();
        sources->push_back(source);
    }
    auto content = std::make_shared<SourceContent>(fs, paths);
    for (SourceFile& source : *sources) source.content = content;
    return Status::ok();
}

Status rotateFiles(NewDatabaseSet& newSet, const std::vector<SourceFile>& sources, bool* committed,
                   NewFiles kind) {
    return rotateFiles(newSet, sources, WrittenSet(), committed, kind);
}

Status rotateFiles(NewDatabaseSet& newSet, const std::vector<SourceFile>& sources,
                   const WrittenSet& written, bool* committed, NewFiles kind) {
    *committed = false;
    const DataDirectory& directory = newSet.directory();
    RotationJournal journal;
    journal.newFilesCopyOld = copiesOfOld(kind);
    std::vector<std::string> newFiles;
    std::string journalPath;
    Status s = findSets(directory, &journal, &newFiles);
    if (s) s = refuseEarlierJournal(directory, &journalPath);
    if (!s) return failedUnchanged(newSet, s);

    s = prepareJournal(newSet, kind, written, newFiles, &journal);
    // A folder for the generations made here goes again with a rotation that ends here.
    std::string madeFolder;
    if (s && !copiesOfOld(kind)) s = planKeeps(directory, &journal, &madeFolder);
    if (!s) return abandonRotation(newSet, madeFolder, s);

    HeldSignals held;
    s = readyToCommit(directory, sources);
    if (!s) return abandonRotation(newSet, madeFolder, s);
    s = writeJournal(directory, journal);
    if (!s) return journalUnwritten(newSet, madeFolder, journalPath, s, committed);
    return commit(newSet, journal, kind, committed);
}

}  // namespace tolmir
