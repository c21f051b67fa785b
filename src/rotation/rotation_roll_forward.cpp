#include "rotation/rotation_roll_forward.h"

#include <vector>

#include "util/held_signals.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

// The path of `base.ext` beside `sibling`, in the letter case of the sibling's name: a
// renamed file must keep the case of the set it belongs to.
std::string besides(const std::string& sibling, const std::string& base, const std::string& ext) {
    const std::string dir = sibling.substr(0, sibling.size() - fileNameOf(sibling).size());
    const std::string name = base + "." + ext;
    return dir + (isAllSmall(fileNameOf(sibling)) ? smalls(name) : name);
}

struct SetState {
    JournalSet entry;
    std::string dat, newer, old;
    bool hasDat = false, hasNew = false, hasOld = false;
    bool newIsRecorded = true;  // the .NEW file present is the one the journal records
    bool datIsRecorded = false;
    std::string problem;
};

Status examine(const DataDirectory& directory, const JournalSet& entry, bool verify,
               SetState* state) {
    FileSystem& fs = directory.fs();
    state->entry = entry;
    state->dat = directory.pathOf(datNameOf(entry.base));
    state->newer = directory.pathOf(newNameOf(entry.base));
    Status s = regularFileAt(fs, state->dat, &state->hasDat);
    if (s) s = regularFileAt(fs, state->newer, &state->hasNew);
    if (!s) return s;
    // A missing .DAT takes the case of its .NEW file, a missing .OLD that of the .DAT.
    if (!state->hasDat && state->hasNew) state->dat = besides(state->newer, entry.base, "DAT");
    state->old = directory.pathOf(oldNameOf(entry.base));
    s = regularFileAt(fs, state->old, &state->hasOld);
    if (!s) return s;
    if (!state->hasOld) state->old = besides(state->dat, entry.base, "OLD");

    FileFingerprint found;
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

    const std::string dat = fileNameOf(state->dat), newer = fileNameOf(state->newer);
    if (state->hasNew && !state->newIsRecorded)
        state->problem = newer + " is not the new file that " + journalName + " records";
    else if (state->hasNew && state->hasDat && !entry.hadDat)
        state->problem = dat + " has appeared although there was none when the run began";
    else if (state->hasNew && !state->hasDat && entry.hadDat && !state->hasOld)
        state->problem = "the original " + dat + " is neither there nor under .OLD";
    else if (!state->hasNew && state->hasDat && !state->datIsRecorded)
        state->problem =
            dat + " is not the new file that " + journalName + " records, and there is no " + newer;
    else if (!state->hasNew && !state->hasDat)
        state->problem = "neither " + dat + " nor " + newer + " is there";
    return Status::ok();
}

std::string describe(const SetState& s) {
    const std::string dat = fileNameOf(s.dat), newer = fileNameOf(s.newer), old = fileNameOf(s.old);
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
    if (s.hasDat) return dat + " is not the recorded new file and " + original;
    return "there is no " + dat + " and no " + newer + ", and " + original;
}

std::string describeAll(const std::vector<SetState>& states) {
    std::string text;
    for (std::size_t i = 0; i < states.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == states.size() ? "; and " : "; ")) + describe(states[i]);
    return text;
}

const char* restoreAdvice =
    ". To go back to the original files: for each set whose .DAT is the new file or is "
    "missing, rename its .OLD to .DAT; then delete the .NEW files and TOLMIR.JNL. To keep the "
    "new files instead: rename each .DAT that is the original to .OLD and each .NEW to .DAT, "
    "then delete TOLMIR.JNL";

Status keptJournal(const Status& failure, const std::string& what,
                   const std::vector<SetState>& states) {
    return Status::ioError(failure.message() + "; " + what + ": " + journalName +
                           " is kept, and the next start of tolmir finishes the replacement. "
                           "Now " +
                           describeAll(states));
}

}  // namespace

Status rollForward(const DataDirectory& directory, const RotationJournal& journal, bool verify) {
    FileSystem& fs = directory.fs();
    std::vector<SetState> states(journal.sets.size());
    std::string problems;
    for (std::size_t i = 0; i < journal.sets.size(); ++i) {
        Status s = examine(directory, journal.sets[i], verify, &states[i]);
        if (!s)
            return Status::ioError(s.message() +
                                   "; the replacement of the database files could "
                                   "not go on: " +
                                   journalName +
                                   " is kept, and the next start of tolmir finishes it");
        if (!states[i].problem.empty())
            problems += (problems.empty() ? "" : "; ") + states[i].problem;
    }
    if (!problems.empty())
        return Status::refused(
            std::string(journalName) +
            " shows that an earlier run was replacing the database files, but the files "
            "are not what it records (" +
            problems + "), so nothing was touched. The directory holds: " + describeAll(states) +
            restoreAdvice + ".");

    HeldSignals held;
    const char* interrupted = "the replacement of the database files was interrupted";
    for (SetState& set : states) {
        if (set.hasNew && set.hasDat) {
            Status s = fs.rename(set.dat, set.old);
            if (!s) return keptJournal(s, interrupted, states);
            set.hasDat = false;
            set.hasOld = true;
        }
        if (set.hasNew) {
            Status s = fs.rename(set.newer, set.dat);
            if (!s) return keptJournal(s, interrupted, states);
            set.hasNew = false;
            set.hasDat = true;
            set.datIsRecorded = true;
        }
    }
    Status s = fs.syncDirectory(directory.path());
    if (!s)
        return keptJournal(s, "the new files are in place but perhaps not yet safe on the disk",
                           states);
    s = fs.remove(directory.pathOf(journalName));
    if (!s)
        return Status::ioError(s.message() + "; the new files are in place, but " + journalName +
                               " is still there; the next start of tolmir checks the files "
                               "and removes it");
    s = fs.syncDirectory(directory.path());
    if (!s)
        return Status::ioError(s.message() + "; the new files are in place and " + journalName +
                               " is removed, though perhaps not yet safely on the disk; should "
                               "it come back, the next start of tolmir checks the files and "
                               "removes it");
    return Status::ok();
}

}  // namespace tolmir
