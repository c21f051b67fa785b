#include "rotation/rotation_recovery.h"

#include <array>
#include <memory>

#include "rotation/new_set.h"
#include "rotation/rotation_journal.h"
#include "rotation/rotation_roll_forward.h"
#include "util/held_signals.h"

namespace tolmir {
namespace {

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")) + names[i];
    return text;
}

// A torn journal was never synced, so no rename can have followed it. A set whose .DAT
// is gone while its .OLD is there says otherwise; then nothing is touched.
Status discardTornJournal(const DataDirectory& directory, std::vector<std::string>* done) {
    FileSystem& fs = directory.fs();
    for (const char* base : rotatedBases) {
        const std::string dat = directory.pathOf(datNameOf(base));
        const std::string old = directory.pathOf(oldNameOf(base));
        bool hasDat = false, hasOld = false;
        Status s = regularFileAt(fs, dat, &hasDat);
        if (s) s = regularFileAt(fs, old, &hasOld);
        if (!s) return s;
        if (!hasDat && hasOld)
            return Status::refused(
                std::string(journalName) + " is damaged, and " + fileNameOf(dat) +
                " is missing while " + fileNameOf(old) +
                " is there, so files may have been renamed; nothing was touched. To go back to "
                "the original files: rename each .OLD whose .DAT is missing to .DAT, then "
                "delete the .NEW files and " +
                journalName);
    }
    std::vector<std::string> removed;
    Status s = removeLeftoverNewFiles(directory, &removed);
    if (s) s = fs.remove(directory.pathOf(journalName));
    if (s) s = fs.syncDirectory(directory.path());
    if (!s) return s;
    done->push_back(std::string(journalName) +
                    " was left unfinished by a run that ended before it replaced the database "
                    "files: NAME2.DAT, INDIV2.DAT and MARR2.DAT are the original files" +
                    (removed.empty() ? "" : ", and " + listed(removed) + " have been removed") +
                    ", as has the journal");
    return Status::ok();
}

}  // namespace

Status recoverInterruptedRotation(const DataDirectory& directory, std::vector<std::string>* done) {
    FileSystem& fs = directory.fs();
    std::unique_ptr<DirectoryLock> lock;
    Status s = fs.lockDirectory(directory.path(), &lock);
    if (!s && s.code() == Status::Code::refused) {
        if (fs.kindOf(directory.pathOf(journalName)) == FileKind::missing) return Status::ok();
        return Status::refused(s.message() + "; another run is replacing the database files");
    }
    if (!s) return s;

    // Recovery is a rotation too: it must not stop half way.
    HeldSignals held;
    JournalState state = JournalState::missing;
    RotationJournal journal;
    s = readJournal(directory, &state, &journal);
    if (!s) return s;
    if (state == JournalState::torn) return discardTornJournal(directory, done);
    if (state == JournalState::missing) {
        std::vector<std::string> removed;
        s = removeLeftoverNewFiles(directory, &removed);
        if (s && !removed.empty()) s = fs.syncDirectory(directory.path());
        if (!s) return s;
        if (!removed.empty())
            done->push_back(listed(removed) + (removed.size() == 1 ? " was" : " were") +
                            " left behind by a run that did not finish and " +
                            (removed.size() == 1 ? "has" : "have") + " been removed");
        return Status::ok();
    }

    s = rollForward(directory, journal, true);
    if (!s) return s;
    std::vector<std::string> dats, olds;
    for (const JournalSet& set : journal.sets) {
        dats.push_back(datNameOf(set.base));
        if (set.hadDat) olds.push_back(oldNameOf(set.base));
    }
    done->push_back(std::string(journalName) +
                    " showed that an earlier run was interrupted while replacing the database "
                    "files; the replacement has been finished: " +
                    listed(dats) + " are the new files" +
                    (olds.empty() ? "" : ", and the originals are " + listed(olds)));
    return Status::ok();
}

}  // namespace tolmir
