// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/rotation_recovery.h"

#include <array>
#include <memory>
#include <utility>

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

// A set that no rename of the rotation can have touched: its .NEW file is there, and so is
// its .DAT, or there is neither a .DAT nor an .OLD (a set that had no .DAT: renaming could
// only have made one).
struct TornSet {
    std::string dat, newer, old;
    bool hasDat = false, hasNew = false, hasOld = false;
    bool untouched() const { return hasNew && (hasDat || !hasOld); }
    std::string describe() const {
        const std::string original = hasOld ? ", and " + old + " is there" : ", and no " + old;
        if (untouched())
            return dat + (hasDat ? " and " : " (none) and ") + newer + " as they began";
        if (hasNew) return newer + " is there but " + dat + " is not" + original;
        if (hasDat) return newer + " is gone, so " + dat + " may be the new file" + original;
        return "neither " + dat + " nor " + newer + " is there" + original;
    }
};

// A torn journal was never synced, so no rename should have followed it; the files must
// say so too. A lying write cache or a hand edit may tear a journal after renames: then
// nothing is touched, for removing the .NEW files would make a mixed set final.
Status discardTornJournal(const DataDirectory& directory, std::vector<std::string>* done) {
    FileSystem& fs = directory.fs();
    std::vector<TornSet> sets;
    bool untouched = true;
    for (const char* base : rotatedBases) {
        TornSet set;
        Status s = Status::ok();
        for (auto [name, plain] : {std::pair{&set.dat, datNameOf(base)},
                                   {&set.newer, newNameOf(base)},
                                   {&set.old, oldNameOf(base)}}) {
            if (s) s = directory.findPath(plain, name);
            *name = fileNameOf(*name);
        }
        if (s) s = regularFileAt(fs, directory.path() + set.dat, &set.hasDat);
        if (s) s = regularFileAt(fs, directory.path() + set.newer, &set.hasNew);
        if (s) s = regularFileAt(fs, directory.path() + set.old, &set.hasOld);
        if (!s) return s;
        untouched = untouched && set.untouched();
        sets.push_back(set);
    }
    if (!untouched) {
        std::string state;
        for (std::size_t i = 0; i < sets.size(); ++i)
            state += (i == 0 ? "" : "; ") + sets[i].describe();
        return Status::refused(
            std::string(journalName) +
            " is damaged (torn, or changed by hand), and the files show that some may have "
            "been renamed: " +
            state +
            ". Nothing was touched. To go back to the original files: for each set whose .NEW "
            "or whose .DAT is missing, rename its .OLD to .DAT (replacing the .DAT that is "
            "there); then delete the .NEW files and " +
            journalName + ", and check the result with tolmir --check");
    }
    // The journal goes first: .NEW files without it are removed at any later start, while
    // a torn journal without its .NEW files would be refused there.
    std::string journalPath;
    Status s = directory.findPath(journalName, &journalPath);
    if (s) s = fs.remove(journalPath);
    if (s) s = fs.syncDirectory(directory.path());
    std::vector<std::string> removed;
    if (s) s = removeLeftoverNewFiles(directory, &removed);
    if (s) s = fs.syncDirectory(directory.path());
    if (!s) return s;
    done->push_back(std::string(journalName) +
                    " was left unfinished by a run that ended before it replaced the database "
                    "files: NAME2.DAT, INDIV2.DAT and MARR2.DAT are the original files" +
                    (removed.empty() ? "" : ", and " + listed(removed) + " have been removed") +
                    ", as has the journal");
    return Status::ok();
}

// The directory is locked by another run: its business, unless it is replacing the files
// right now: a journal that cannot be looked for may be there.
Status lockedByAnother(const DataDirectory& directory, const Status& locked) {
    std::string journalPath;
    bool exists = false;
    Status found = findJournal(directory, &journalPath, &exists);
    if (!found) return found;
    if (!exists) return Status::ok();
    return locked.annotated("; another run is replacing the database files");
}

// No journal: any .NEW file is left over from a run that did not finish.
Status removeLeftovers(const DataDirectory& directory, std::vector<std::string>* done) {
    std::vector<std::string> removed;
    Status s = removeLeftoverNewFiles(directory, &removed);
    if (s && !removed.empty()) s = directory.fs().syncDirectory(directory.path());
    if (!s) return s;
    if (!removed.empty())
        done->push_back(listed(removed) + (removed.size() == 1 ? " was" : " were") +
                        " left behind by a run that did not finish and " +
                        (removed.size() == 1 ? "has" : "have") + " been removed");
    return Status::ok();
}

std::string rolledForward(const RotationJournal& journal, RollForwardEnd end) {
    if (end == RollForwardEnd::discarded)
        return std::string(journalName) +
               " was left by a run that renamed none of the database files and had "
               "removed its new files: NAME2.DAT, INDIV2.DAT and MARR2.DAT are the "
               "original files, and the journal, which described nothing that "
               "happened, has been removed";
    if (end == RollForwardEnd::undone)
        return std::string(journalName) +
               " showed that the undo of an earlier --restore, after a rename failed, "
               "was interrupted; the undo has been finished: the database files and "
               "the .OLD set are as they were before that --restore";
    std::vector<std::string> dats, olds;
    for (const JournalSet& set : journal.sets) {
        dats.push_back(set.dat);
        if (set.hadDat) olds.push_back(set.old);
    }
    return std::string(journalName) +
           " showed that an earlier run was interrupted while replacing the database "
           "files; the replacement has been finished: " +
           listed(dats) + " are the new files" +
           (olds.empty() ? "" : ", and the originals are " + listed(olds));
}

Status finishJournal(const DataDirectory& directory, const RotationJournal& journal,
                     std::vector<std::string>* done) {
    RollForwardEnd end = RollForwardEnd::kept;
    Status s = rollForward(directory, journal, true, &end);
    if (!s && end == RollForwardEnd::undone)
        return Status::ioError(std::string(journalName) +
                               " showed that an earlier run was interrupted while replacing "
                               "the database files, and finishing the replacement failed: " +
                               s.message());
    if (!s) return s;
    done->push_back(rolledForward(journal, end));
    return Status::ok();
}

}  // namespace

Status recoverInterruptedRotation(const DataDirectory& directory, std::vector<std::string>* done) {
    // Before anything is read or written: with two spellings of one file, even the
    // recovery could take the wrong one.
    Status s = refuseSecondSpellings(directory);
    if (!s) return s;
    std::unique_ptr<DirectoryLock> lock;
    s = directory.fs().lockDirectory(directory.path(), &lock);
    if (!s && s.code() == Status::Code::refused) return lockedByAnother(directory, s);
    if (!s) return s;

    // Recovery is a rotation too: it must not stop half way.
    HeldSignals held;
    JournalState state = JournalState::missing;
    RotationJournal journal;
    s = readJournal(directory, &state, &journal);
    if (!s) return s;
    if (state == JournalState::torn) return discardTornJournal(directory, done);
    if (state == JournalState::missing) return removeLeftovers(directory, done);
    return finishJournal(directory, journal, done);
}

}  // namespace tolmir
