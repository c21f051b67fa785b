#include "pipeline/file_rotation.h"

#include <array>
#include <string>
#include <vector>

#include "db/database_check.h"
#include "pipeline/rotation_journal.h"
#include "pipeline/rotation_roll_forward.h"
#include "support/held_signals.h"

namespace tolmir {
namespace {

constexpr std::array<const char*, 3> baseNames = {"NAME2", "INDIV2", "MARR2"};

std::string plainName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

Status checkNewSet(FileSystem& fs, const std::vector<std::string>& newFiles) {
    CheckReport report;
    Status s = checkDatabaseFiles(fs, {newFiles[0], newFiles[1], newFiles[2]}, &report);
    if (!s || report.sound) return s;
    std::string text = "the new files fail their check before replacing the old ones: ";
    for (std::size_t i = 0; i < report.findings.size() && i < 3; ++i)
        if (report.findings[i].kind == CheckFinding::Kind::problem)
            text += report.findings[i].text + "; ";
    return Status::badData(text + report.summary);
}

}  // namespace

Status rotateFiles(const DataDirectory& directory, bool* committed) {
    *committed = false;
    FileSystem& fs = directory.fs();
    RotationJournal journal;
    std::vector<std::string> newFiles;
    for (const char* base : baseNames) {
        JournalSet set;
        set.base = base;
        const std::string dat = directory.pathOf(std::string(base) + ".DAT");
        const std::string newer = directory.pathOf(std::string(base) + ".NEW");
        bool hasNew = false;
        Status s = regularFileAt(fs, dat, &set.hadDat);
        if (s) s = regularFileAt(fs, newer, &hasNew);
        if (!s) return failedWith(s, "nothing was renamed and the database files are as they were");
        if (!hasNew)
            return Status::notFound("cannot replace " + plainName(dat) + ": " + plainName(newer) +
                                    " is missing; nothing was renamed and the database files "
                                    "are as they were");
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

    Status s = checkNewSet(fs, newFiles);
    for (std::size_t i = 0; s && i < newFiles.size(); ++i)
        s = fingerprintFile(fs, newFiles[i], true, &journal.sets[i].newFile);
    if (s) s = fs.syncDirectory(directory.path());
    if (!s) return failedUnchanged(fs, newFiles, s);

    HeldSignals held;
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
