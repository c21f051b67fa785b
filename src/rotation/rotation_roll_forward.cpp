// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/rotation_roll_forward.h"

#include <vector>

#include "util/held_signals.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

struct SetState {
    JournalSet entry;
    std::string dat, newer, old;  // full paths, by the journal's names
    bool hasDat = false, hasNew = false, hasOld = false;
    bool newIsRecorded = true;  // the .NEW file present is the one the journal records
    bool datIsRecorded = false;
    bool oldIsCopy = false;  // with copies of the .OLD set: the .OLD is the recorded file
    bool undone = false;     // the undo renamed files of this set
    std::string problem;
    // The .DAT as it began and the copy back as .OLD: where an undo of a restore ends.
    bool putBack() const { return !hasNew && hasDat && !datIsRecorded && hasOld && oldIsCopy; }
    bool begun() const { return hasNew && hasDat; }
};

// A file of the .OLD set kept as an earlier generation (JournalKeep): moved into the
// generations folder before any set is renamed.
struct KeepState {
    JournalKeep entry;
    std::string from, to, folder;  // full paths
    bool hasFrom = false, hasTo = false;
};

Status examineKeep(const DataDirectory& directory, const JournalKeep& entry, KeepState* state) {
    FileSystem& fs = directory.fs();
    state->entry = entry;
    state->from = directory.path() + entry.from;
    state->folder = directory.path() + entry.folder + "/";
    state->to = state->folder + entry.to;
    Status s = regularFileAt(fs, state->from, &state->hasFrom);
    if (s) s = regularFileAt(fs, state->to, &state->hasTo);
    return s;
}

// Moves back what was kept, once every set is back where it began (and the record of the
// new set is under its pending name again): the .OLD set is as it was.
Status moveKeepsBack(FileSystem& fs, std::vector<KeepState>& keeps, bool* moved) {
    for (auto it = keeps.rbegin(); it != keeps.rend(); ++it) {
        Status s = regularFileAt(fs, it->from, &it->hasFrom);
        if (s) s = regularFileAt(fs, it->to, &it->hasTo);
        if (s && it->hasTo && !it->hasFrom) {
            s = fs.rename(it->to, it->from);
            *moved = true;
        }
        if (!s) return s;
    }
    return Status::ok();
}

Status findFiles(FileSystem& fs, SetState* state) {
    Status s = regularFileAt(fs, state->dat, &state->hasDat);
    if (s) s = regularFileAt(fs, state->newer, &state->hasNew);
    if (s) s = regularFileAt(fs, state->old, &state->hasOld);
    return s;
}

// Another spelling of one of the set's names beside it: on a disk that tells case apart
// it is another file, which the host program, blind to case, may take for the set's.
std::string secondSpelling(const std::vector<DirectoryEntry>& entries, const JournalSet& entry) {
    for (const std::string* name : {&entry.dat, &entry.newer, &entry.old})
        for (const DirectoryEntry& found : entries)
            if (!found.isDirectory && found.name != *name &&
                capitals(found.name) == capitals(*name))
                return found.name + " is there beside the set's " + *name;
    return "";
}

// Which of the files there are the ones the journal records.
Status fingerprintSet(FileSystem& fs, bool copies, bool verify, SetState* state) {
    const JournalSet& entry = state->entry;
    FileFingerprint found;
    Status s = Status::ok();
    if (state->hasNew && verify) {
        s = fingerprintFile(fs, state->newer, false, &found);
        if (!s) return s;
        state->newIsRecorded = found == entry.newFile;
    }
    if (state->hasDat && !state->hasNew) {
        s = fingerprintFile(fs, state->dat, false, &found);
        if (!s) return s;
        state->datIsRecorded = found == entry.newFile;
    }
    if (copies && state->hasDat && !state->hasNew && !state->datIsRecorded && state->hasOld) {
        s = fingerprintFile(fs, state->old, false, &found);
        if (!s) return s;
        state->oldIsCopy = found == entry.newFile;
    }
    return s;
}

// What in the set does not fit the journal, or "" when it all does.
std::string problemOf(const std::vector<DirectoryEntry>& entries, const SetState& state) {
    const JournalSet& entry = state.entry;
    const std::string& dat = entry.dat;
    const std::string& newer = entry.newer;
    std::string spelling = secondSpelling(entries, entry);
    if (!spelling.empty()) return spelling;
    if (state.hasNew && !state.newIsRecorded)
        return newer + " is not the new file that " + journalName + " records";
    if (state.hasNew && state.hasDat && !entry.hadDat)
        return dat + " has appeared although there was none when the run began";
    if (state.hasNew && !state.hasDat && entry.hadDat && !state.hasOld)
        return "the original " + dat + " is neither there nor under .OLD";
    if (!state.hasNew && state.hasDat && !state.datIsRecorded && !state.putBack())
        return dat + " is not the new file that " + journalName + " records, and there is no " +
               newer;
    if (!state.hasNew && !state.hasDat) return "neither " + dat + " nor " + newer + " is there";
    return "";
}

Status examine(const DataDirectory& directory, const std::vector<DirectoryEntry>& entries,
               const JournalSet& entry, bool copies, bool verify, SetState* state) {
    FileSystem& fs = directory.fs();
    state->entry = entry;
    state->dat = directory.path() + entry.dat;
    state->newer = directory.path() + entry.newer;
    state->old = directory.path() + entry.old;
    Status s = findFiles(fs, state);
    if (s) s = fingerprintSet(fs, copies, verify, state);
    if (!s) return s;
    state->problem = problemOf(entries, *state);
    return Status::ok();
}

std::string describe(const SetState& s) {
    const std::string &dat = s.entry.dat, &newer = s.entry.newer, &old = s.entry.old;
    const std::string original = s.hasOld ? old + " is the original" : "there is no " + old;
    if (s.hasNew && s.hasDat)
        return dat + " is the original and " + newer +
               (s.newIsRecorded ? " the new file" : " not the recorded new file");
    if (s.hasNew)
        return original + ", " + newer +
               (s.newIsRecorded ? " is the new file" : " is not the recorded new file") +
               ", and there is no " + dat;
    if (s.hasDat && s.datIsRecorded)
        return dat + " is the new file" + (s.hasOld ? " and " + old + " the original" : "");
    if (s.putBack()) return dat + " is the original and " + old + " the copy of the .OLD file";
    if (s.hasDat) return dat + " is not the recorded new file and " + original;
    return "there is no " + dat + " and no " + newer + ", and " + original;
}

std::string describeAll(const std::vector<SetState>& states) {
    std::string text;
    for (std::size_t i = 0; i < states.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == states.size() ? "; and " : "; ")) + describe(states[i]);
    return text;
}

// With copies of the .OLD set as the .NEW files (a restore), a .NEW may be the only copy of
// its .OLD: it goes back under that name rather than away.
std::string restoreAdvice(bool copies) {
    return std::string(
               ". To go back to the original files: for each set whose .DAT is the new file or "
               "is missing, rename its .OLD to .DAT; then ") +
           (copies ? "rename each .NEW to .OLD (they are copies of the .OLD files) and delete "
                   : "delete the .NEW files and ") +
           "TOLMIR.JNL. To keep the new files instead: rename each .DAT that is the original to "
           ".OLD and each .NEW to .DAT (and " +
           reportFile.pending + ", if there, to " + reportFile.name + "), then delete TOLMIR.JNL";
}

Status keptJournal(const Status& failure, const std::string& what, bool copies,
                   const std::vector<SetState>& states) {
    return failure.annotated("; " + what + ": " + journalName +
                             " is kept, and the next start of tolmir finishes the replacement. "
                             "Now " +
                             describeAll(states) + restoreAdvice(copies) + ".");
}

// Takes every set back to where it began, the last first: a done set's .DAT (the new
// file) becomes .NEW again, and then the original comes back from .OLD. What is there is
// looked at again first, so that a rename that failed though it was made is taken into
// account.
Status undoRenames(FileSystem& fs, std::vector<SetState>& states) {
    for (SetState& set : states) {
        Status s = findFiles(fs, &set);
        if (!s) return s;
    }
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        SetState& set = *it;
        if (set.hasDat && !set.hasNew) {
            Status s = fs.rename(set.dat, set.newer);
            if (!s) return s;
            set.hasDat = false;
            set.hasNew = true;
            set.undone = true;
        }
        if (set.entry.hadDat && !set.hasDat && set.hasOld) {
            Status s = fs.rename(set.old, set.dat);
            if (!s) return s;
            set.hasOld = false;
            set.hasDat = true;
            set.undone = true;
        }
    }
    for (SetState& set : states) {
        Status s = findFiles(fs, &set);
        if (!s) return s;
        if (!set.hasNew || set.hasDat != set.entry.hadDat)
            return Status::ioError(set.entry.dat + " and " + set.entry.newer +
                                   " are not back where they began");
    }
    return Status::ok();
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")) + names[i];
    return text;
}

// With copies of the .OLD set as the .NEW files, once every set is back where it began:
// a .NEW whose .OLD a rename replaced is the only copy of that .OLD, and goes back under
// its name, checked first to be the file the journal records. While the journal is kept a
// set put back is told apart by its .OLD (SetState::putBack), so that a start after a
// crash here finishes the undo rather than the replacement.
Status putCopiesBack(const DataDirectory& directory, std::vector<SetState>& states) {
    FileSystem& fs = directory.fs();
    for (SetState& set : states) {
        Status s = findFiles(fs, &set);
        if (!s) return s;
        if (!set.hasNew || set.hasOld) continue;
        FileFingerprint found;
        s = fingerprintFile(fs, set.newer, false, &found);
        if (!s) return s;
        if (found != set.entry.newFile)
            return Status::ioError(set.entry.newer + " is not the copy of " + set.entry.old +
                                   " that " + journalName + " records");
        s = fs.rename(set.newer, set.old);
        if (!s) return s;
        set.hasNew = false;
        set.hasOld = true;
        set.oldIsCopy = true;
    }
    return fs.syncDirectory(directory.path());
}

// An own file already in place (renamed before the rename that failed) goes back under its
// pending name, to be removed with the .NEW files; one that it replaced was kept in the
// generations folder and comes back with the .OLD set. The rotation renames a file that
// is appended to (the change report, whose predecessor is gone once it is replaced) after
// every other, so an undo never meets it in place.
Status ownFilesBack(const DataDirectory& directory, const std::vector<JournalOwnFile>& ownFiles) {
    FileSystem& fs = directory.fs();
    for (auto own = ownFiles.rbegin(); own != ownFiles.rend(); ++own) {
        const std::string pending = directory.path() + own->pending;
        const std::string name = directory.path() + own->name;
        bool hasPending = false, hasName = false;
        Status s = regularFileAt(fs, pending, &hasPending);
        if (s && !hasPending) s = regularFileAt(fs, name, &hasName);
        if (!s) return s;
        if (!hasName) continue;
        FileFingerprint found;
        s = fingerprintFile(fs, name, false, &found);
        if (s && found == own->file) s = fs.rename(name, pending);
        if (!s) return s;
    }
    return Status::ok();
}

// Every file back where the run found it, and safe on the disk; keptBack tells whether a
// kept file came back from the generations folder.
Status putFilesBack(const DataDirectory& directory, bool finishing, std::vector<SetState>& states,
                    const std::vector<JournalOwnFile>& ownFiles, std::vector<KeepState>& keeps,
                    bool* keptBack) {
    FileSystem& fs = directory.fs();
    Status s = ownFilesBack(directory, ownFiles);
    // A set already put back is where the undo leaves it.
    if (s) s = finishing ? Status::ok() : undoRenames(fs, states);
    // What comes back from the generations folder is safe in the directory before it goes
    // from the folder.
    if (s) s = moveKeepsBack(fs, keeps, keptBack);
    if (s) s = fs.syncDirectory(directory.path());
    if (s && *keptBack) s = fs.syncDirectory(keeps.front().folder);
    for (SetState& set : states)
        if (s) s = findFiles(fs, &set);
    return s;
}

// What the undo did, for the message that ends it.
std::string undoneText(const Status& failure, bool finishing, bool keptBack,
                       const std::vector<SetState>& states,
                       const std::vector<std::string>& putBack) {
    std::vector<std::string> dats;
    bool touched = keptBack;
    for (const SetState& set : states) {
        touched = touched || set.undone;
        if (set.entry.hadDat) dats.push_back(set.entry.dat);
    }
    std::string undone =
        (finishing ? std::string() : failure.message() + "; ") +
        (finishing ? "the undo of the renames has been finished: " + listed(dats) +
                         " are the files they were before"
         : !touched ? std::string("nothing was renamed: the database files are as they were")
                    : "so the renames already made were undone: " +
                          (dats.empty() ? std::string("there are no database files, as before")
                                        : listed(dats) + " are the original files again"));
    if (!putBack.empty())
        undone += ", and " + listed(putBack) + (putBack.size() == 1 ? " is" : " are") +
                  " back from the copies, so the .OLD set is as it was too";
    return undone;
}

// The failure an undo that went through ends with: what failed, and what is there now.
Status undoneFailure(const std::string& undone, bool copies, const std::vector<SetState>& states) {
    if (copies)
        return Status::ioError(undone + "; the copies left over and " + journalName +
                               " have been removed");
    std::vector<std::string> noOld;
    for (const SetState& set : states)
        if (set.undone && set.entry.hadDat && !set.hasOld) noOld.push_back(set.entry.old);
    return Status::ioError(undone + ", and the new files and " + journalName +
                           " have been removed" +
                           (noOld.empty() ? std::string()
                                          : "; there is now no " + listed(noOld) +
                                                " (a copy an earlier run kept under that name, "
                                                "if any, was replaced on the way)"));
}

// After a rename failed: the undo, and the journal and the .NEW files removed once the
// original set is back and safe on the disk (with copies of the .OLD set, the .OLD set too).
Status undoAfter(const DataDirectory& directory, const Status& failure, bool copies,
                 std::vector<SetState>& states, const std::vector<JournalOwnFile>& ownFiles,
                 std::vector<KeepState>& keeps, RollForwardEnd* end) {
    FileSystem& fs = directory.fs();
    bool finishing = false;
    for (const SetState& set : states) finishing = finishing || set.putBack();
    bool keptBack = false;
    Status s = putFilesBack(directory, finishing, states, ownFiles, keeps, &keptBack);
    if (!s) {
        *end = RollForwardEnd::kept;
        return keptJournal(failure,
                           "undoing the renames already made failed too (" + s.message() + ")",
                           copies, states);
    }
    std::vector<std::string> putBack;
    if (copies) {
        for (const SetState& set : states)
            if (!set.hasOld || set.putBack()) putBack.push_back(set.entry.old);
        s = putCopiesBack(directory, states);
        if (!s) {
            *end = RollForwardEnd::kept;
            return keptJournal(failure,
                               "the renames already made were undone, but putting the copies "
                               "of the .OLD files back failed (" +
                                   s.message() + ")",
                               copies, states);
        }
    }
    const std::string undone = undoneText(failure, finishing, keptBack, states, putBack);
    s = fs.remove(directory.pathOf(journalName));
    if (s) s = fs.syncDirectory(directory.path());
    if (!s) {
        *end = RollForwardEnd::kept;
        return Status::ioError(undone + ", but " + s.message() + ": should " + journalName +
                               " still be there, the next start of tolmir finishes the "
                               "replacement instead");
    }
    // Without the journal the .NEW files mean nothing; one that stays is removed at the
    // next start.
    for (const SetState& set : states) fs.remove(set.newer).ignoreFailure();
    for (const JournalOwnFile& own : ownFiles)
        fs.remove(directory.path() + own.pending).ignoreFailure();
    fs.syncDirectory(directory.path()).ignoreFailure();
    *end = RollForwardEnd::undone;
    if (finishing) return Status::ok();
    return undoneFailure(undone, copies, states);
}

// Whether a file of the system's own is still to be renamed from its pending name: the
// pending file is there and is the recorded one. One that is gone was renamed before (or
// removed by hand); one that is not the recorded file is not this rotation's, and stays:
// neither may hold up the database's own replacement.
Status ownFilePending(const DataDirectory& directory, const JournalOwnFile& own, bool verify,
                      bool* pending) {
    FileSystem& fs = directory.fs();
    const std::string path = directory.path() + own.pending;
    Status s = regularFileAt(fs, path, pending);
    if (!s || !*pending || !verify) return s;
    FileFingerprint found;
    s = fingerprintFile(fs, path, false, &found);
    *pending = s && found == own.file;
    return s;
}

// Every file the journal names, as it is now; what does not fit what it records is told in
// problems. A failure to look stops the examination.
struct Examined {
    std::vector<SetState> states;
    std::vector<KeepState> keeps;
    std::vector<bool> ownPending;
    std::string problems;
};

void addProblem(std::string& problems, const std::string& problem) {
    problems += (problems.empty() ? "" : "; ") + problem;
}

Status examineSets(const DataDirectory& directory, const RotationJournal& journal, bool verify,
                   Examined* found) {
    std::vector<DirectoryEntry> entries;
    Status s = directory.fs().listDirectory(directory.path(), &entries);
    for (std::size_t i = 0; s && i < journal.sets.size(); ++i) {
        s = examine(directory, entries, journal.sets[i], journal.newFilesCopyOld, verify,
                    &found->states[i]);
        if (s && !found->states[i].problem.empty())
            addProblem(found->problems, found->states[i].problem);
    }
    return s;
}

Status examineKeeps(const DataDirectory& directory, const RotationJournal& journal,
                    Examined* found) {
    bool begun = true;
    for (const SetState& set : found->states) begun = begun && set.begun();
    Status s = Status::ok();
    for (std::size_t i = 0; s && i < journal.keeps.size(); ++i) {
        s = examineKeep(directory, journal.keeps[i], &found->keeps[i]);
        const KeepState& keep = found->keeps[i];
        // Every file is kept before the first rename of a set.
        if (s && !keep.hasTo && (!keep.hasFrom || !begun))
            addProblem(found->problems, keep.entry.from + " is not in " + keep.entry.folder +
                                            " as " + keep.entry.to +
                                            ", and the sets are no "
                                            "longer as they began");
    }
    return s;
}

Status examineAll(const DataDirectory& directory, const RotationJournal& journal, bool verify,
                  Examined* found) {
    found->states.resize(journal.sets.size());
    found->keeps.resize(journal.keeps.size());
    found->ownPending.assign(journal.ownFiles.size(), false);
    Status s = examineSets(directory, journal, verify, found);
    if (s) s = examineKeeps(directory, journal, found);
    for (std::size_t i = 0; s && i < journal.ownFiles.size(); ++i) {
        bool pending = false;
        s = ownFilePending(directory, journal.ownFiles[i], verify, &pending);
        found->ownPending[i] = pending;
    }
    return s;
}

// Nothing of the journal happened: every set as it began but for its .NEW file, which a
// run that could not tell whether its journal was written removed.
bool nothingHappened(const RotationJournal& journal, const Examined& found) {
    bool nothing = !journal.newFilesCopyOld;
    for (const SetState& set : found.states)
        nothing = nothing && !set.hasNew &&
                  (set.entry.hadDat ? set.hasDat && !set.datIsRecorded : !set.hasDat);
    for (const KeepState& keep : found.keeps) nothing = nothing && !keep.hasTo;
    return nothing;
}

Status discardJournal(const DataDirectory& directory, const RotationJournal& journal,
                      RollForwardEnd* end) {
    FileSystem& fs = directory.fs();
    HeldSignals held;
    Status s = fs.remove(directory.pathOf(journalName));
    if (s) s = fs.syncDirectory(directory.path());
    if (!s) return s;
    // Without the journal a pending file means nothing; one that stays goes next start.
    for (const JournalOwnFile& own : journal.ownFiles)
        fs.remove(directory.path() + own.pending).ignoreFailure();
    *end = RollForwardEnd::discarded;
    return Status::ok();
}

// An undo of a restore that a crash cut short, once a copy is back under .OLD: the
// replacement cannot go on from there, the undo can.
enum class UndoCutShort { no, finishable, mixed };

UndoCutShort undoCutShort(const std::vector<SetState>& states) {
    bool putBack = false, rest = true;
    for (const SetState& set : states) {
        putBack = putBack || set.putBack();
        rest = rest && (set.putBack() || set.begun());
    }
    if (!putBack) return UndoCutShort::no;
    return rest ? UndoCutShort::finishable : UndoCutShort::mixed;
}

// The .OLD set goes into the generations folder first, safe there before any rename
// could replace it.
Status keepOldSet(const DataDirectory& directory, std::vector<KeepState>& keeps) {
    FileSystem& fs = directory.fs();
    bool keptNow = false;
    for (KeepState& keep : keeps) {
        if (keep.hasTo) continue;
        // A folder gone since the commit (taken away by hand) is made again.
        Status s = Status::ok();
        if (fs.entryKindOf(keep.folder) == FileKind::missing) {
            s = fs.createDirectory(keep.folder);
            if (s) s = fs.syncDirectory(directory.path());
        }
        if (s) s = fs.rename(keep.from, keep.to);
        if (!s) return s;
        keep.hasTo = true;
        keptNow = true;
    }
    if (keptNow) return fs.syncDirectory(keeps.front().folder);
    return Status::ok();
}

Status renameSets(FileSystem& fs, std::vector<SetState>& states) {
    for (SetState& set : states) {
        if (set.hasNew && set.hasDat) {
            Status s = fs.rename(set.dat, set.old);
            if (!s) return s;
            set.hasDat = false;
            set.hasOld = true;
        }
        if (set.hasNew) {
            Status s = fs.rename(set.newer, set.dat);
            if (!s) return s;
            set.hasNew = false;
            set.hasDat = true;
            set.datIsRecorded = true;
        }
    }
    return Status::ok();
}

// The system's own files last: until the database is replaced they tell of the old one.
Status renameOwnFiles(const DataDirectory& directory, const RotationJournal& journal,
                      const std::vector<bool>& ownPending) {
    for (std::size_t i = 0; i < journal.ownFiles.size(); ++i) {
        if (!ownPending[i]) continue;
        const JournalOwnFile& own = journal.ownFiles[i];
        Status s =
            directory.fs().rename(directory.path() + own.pending, directory.path() + own.name);
        if (!s) return s;
    }
    return Status::ok();
}

// Every rename made: the new files made safe on the disk, then the journal goes.
Status finishReplacement(const DataDirectory& directory, const RotationJournal& journal,
                         const std::vector<SetState>& states, RollForwardEnd* end) {
    FileSystem& fs = directory.fs();
    Status s = fs.syncDirectory(directory.path());
    if (!s)
        return keptJournal(s, "the new files are in place but perhaps not yet safe on the disk",
                           journal.newFilesCopyOld, states);
    *end = RollForwardEnd::replaced;
    s = fs.remove(directory.pathOf(journalName));
    if (!s)
        return std::move(s).annotated(std::string("; the new files are in place, but ") +
                                      journalName +
                                      " is still there; the next start of tolmir checks the files "
                                      "and removes it");
    s = fs.syncDirectory(directory.path());
    if (!s)
        return std::move(s).annotated(std::string("; the new files are in place and ") +
                                      journalName +
                                      " is removed, though perhaps not yet safely on the disk; "
                                      "should it come back, the next start of tolmir checks the "
                                      "files and removes it");
    return Status::ok();
}

// The files are what the journal records: the renames it lists, made or finished.
Status replaceSets(const DataDirectory& directory, const RotationJournal& journal, Examined& found,
                   RollForwardEnd* end) {
    HeldSignals held;
    const UndoCutShort cutShort = undoCutShort(found.states);
    if (cutShort == UndoCutShort::mixed)
        return Status::refused(
            std::string(journalName) +
            " shows that an earlier restore was being undone, but the files are not what it "
            "records, so nothing was touched. The directory holds: " +
            describeAll(found.states) + restoreAdvice(true) + ".");
    if (cutShort == UndoCutShort::finishable)
        return undoAfter(directory, Status::ok(), true, found.states, journal.ownFiles, found.keeps,
                         end);
    Status s = keepOldSet(directory, found.keeps);
    if (s) s = renameSets(directory.fs(), found.states);
    if (s) s = renameOwnFiles(directory, journal, found.ownPending);
    if (!s)
        return undoAfter(directory, s, journal.newFilesCopyOld, found.states, journal.ownFiles,
                         found.keeps, end);
    return finishReplacement(directory, journal, found.states, end);
}

}  // namespace

Status rollForward(const DataDirectory& directory, const RotationJournal& journal, bool verify,
                   RollForwardEnd* end) {
    *end = RollForwardEnd::kept;
    Examined found;
    Status s = examineAll(directory, journal, verify, &found);
    if (!s)
        return std::move(s).annotated(
            std::string("; the replacement of the database files could not go on: ") + journalName +
            " is kept, and the next start of tolmir finishes it");
    if (nothingHappened(journal, found)) return discardJournal(directory, journal, end);
    if (!found.problems.empty())
        return Status::refused(
            std::string(journalName) +
            " shows that an earlier run was replacing the database files, but the files "
            "are not what it records (" +
            found.problems + "), so nothing was touched. The directory holds: " +
            describeAll(found.states) + restoreAdvice(journal.newFilesCopyOld) + ".");
    return replaceSets(directory, journal, found, end);
}

}  // namespace tolmir
