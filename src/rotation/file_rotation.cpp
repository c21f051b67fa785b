#include "rotation/file_rotation.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "db/database_check.h"
#include "rotation/rotation_journal.h"
#include "rotation/rotation_roll_forward.h"
#include "util/held_signals.h"
#include "util/letter_case.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

bool isListed(const std::vector<DirectoryEntry>& entries, const std::string& plain) {
    return std::any_of(entries.begin(), entries.end(), [&](const DirectoryEntry& entry) {
        return !entry.isDirectory && capitals(entry.name) == plain;
    });
}

Status failedWith(const Status& failure, const std::string& state) {
    std::string message = failure.message() + "; " + state;
    switch (failure.code()) {
        case Status::Code::notFound:
            return Status::notFound(message);
        case Status::Code::badData:
            return Status::badData(message);
        case Status::Code::refused:
            return Status::refused(message);
        default:
            return Status::ioError(message);
    }
}

// Nothing was renamed: the database is as it was. The new files are removed, so that a
// run that did not finish leaves nothing behind.
Status failedUnchanged(FileSystem& fs, const std::vector<std::string>& newFiles,
                       const Status& failure) {
    for (const std::string& path : newFiles) fs.remove(path);
    return failedWith(failure,
                      "nothing was renamed: the database files are as they were and the new "
                      "files have been removed");
}

// Whether a file is at `path`, for a name the rotation renames to or from: something
// other than a file there (a directory, say) would make a rename fail after the commit
// point, so it is refused before it.
Status fileOrNothingAt(FileSystem& fs, const std::string& path, bool* exists) {
    int error = 0;
    const FileKind kind = fs.kindOf(path, &error);
    *exists = kind == FileKind::regular;
    if (error != 0) return fileFailure("examine", path, error);
    if (kind == FileKind::directory)
        return Status::refused(path + " is a directory where a database file belongs");
    if (kind == FileKind::other)
        return Status::refused(path + " is not a plain file, where a database file belongs");
    return Status::ok();
}

// A failure before the files were all found: the .NEW files go by their usual names.
Status failedBeforeLooking(const DataDirectory& directory, const Status& failure) {
    for (const char* base : rotatedBases)
        directory.fs().remove(directory.pathOf(std::string(base) + ".NEW"));
    return failedWith(failure,
                      "nothing was renamed: the database files are as they were and the new "
                      "files have been removed");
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

}  // namespace

Status rotateFiles(const DataDirectory& directory, bool* committed) {
    return rotateFiles(directory, WrittenSet(), committed);
}

Status rotateFiles(const DataDirectory& directory, const WrittenSet& written, bool* committed) {
    *committed = false;
    FileSystem& fs = directory.fs();
    RotationJournal journal;
    std::vector<std::string> newFiles;
    // One listing tells which files are there. A .DAT that is listed but not found under
    // the name its lookup gave (a listing that failed there) must not be taken for
    // missing, or the journal would record no .OLD to keep and the rename of the .NEW
    // file would replace the original.
    std::vector<DirectoryEntry> entries;
    if (Status listed = fs.listDirectory(directory.path(), &entries); !listed)
        return failedBeforeLooking(directory, listed);
    for (const char* base : rotatedBases) {
        JournalSet set;
        set.base = base;
        const std::string dat = directory.pathOf(std::string(base) + ".DAT");
        const std::string newer = directory.pathOf(std::string(base) + ".NEW");
        bool hasNew = false, hasOld = false;
        Status s = fileOrNothingAt(fs, dat, &set.hadDat);
        if (s) s = fileOrNothingAt(fs, newer, &hasNew);
        if (s) s = fileOrNothingAt(fs, directory.pathOf(std::string(base) + ".OLD"), &hasOld);
        if (s && !set.hadDat && isListed(entries, std::string(base) + ".DAT"))
            s = Status::ioError("cannot examine " + dat);
        if (!s) return failedBeforeLooking(directory, s);
        if (!hasNew)
            return failedBeforeLooking(directory,
                                       Status::notFound("cannot replace " + fileNameOf(dat) + ": " +
                                                        fileNameOf(newer) + " is missing"));
        journal.sets.push_back(set);
        newFiles.push_back(newer);
    }
    // A journal here would belong to an earlier rotation that nobody finished; writing
    // ours over it would lose what it records.
    const std::string journalPath = directory.pathOf(journalName);
    int error = 0;
    if (fs.kindOf(journalPath, &error) != FileKind::missing || error != 0)
        return failedUnchanged(
            fs, newFiles,
            error != 0 ? fileFailure("examine", journalPath, error)
                       : Status::refused(std::string(journalName) +
                                         " of an interrupted earlier run is still there"));

    Status s = checkNewSet(fs, newFiles, written.recordFiles);
    for (std::size_t i = 0; s && i < newFiles.size(); ++i) {
        if (written.fingerprints[i])
            journal.sets[i].newFile = *written.fingerprints[i];
        else
            s = fingerprintFile(fs, newFiles[i], true, &journal.sets[i].newFile);
    }
    if (s) s = fs.syncDirectory(directory.path());
    if (!s) return failedUnchanged(fs, newFiles, s);

    HeldSignals held;
    // A stop asked for before this point still ends the run with the database as it was:
    // only a signal that comes once the rotation has begun waits for its end.
    if (const int signal = stopSignalNotedOrHeld())
        return failedUnchanged(fs, newFiles,
                               Status::refused("the run was stopped by " + signalName(signal) +
                                               " before replacing the database files"));
    s = writeJournal(directory, journal);
    if (!s) {
        // The journal may be there in part or even whole; without it the .NEW files mean
        // nothing. One that cannot be removed may yet commit the rotation at the next start.
        Status removed = fs.remove(journalPath);
        if (!removed && fs.kindOf(journalPath) != FileKind::missing) {
            *committed = true;
            return Status::ioError(s.message() + "; " + removed.message() + ": when " +
                                   journalName +
                                   " is whole, the next start of tolmir finishes the "
                                   "replacement of the database files, else it removes the "
                                   "new files");
        }
        fs.syncDirectory(directory.path());
        return failedUnchanged(fs, newFiles, s);
    }
    *committed = true;
    return rollForward(directory, journal, false);
}

}  // namespace tolmir
