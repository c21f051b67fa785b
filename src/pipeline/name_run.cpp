// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_run.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "db/change_list.h"
#include "db/data_directory.h"
#include "db/system_files.h"
#include "pipeline/dictionary.h"
#include "pipeline/handed_over_view.h"
#include "pipeline/load_phases.h"
#include "pipeline/name_file_rebuild.h"
#include "pipeline/name_table.h"
#include "pipeline/record_rewrite.h"
#include "pipeline/renumbering.h"
#include "pipeline/run_report.h"
#include "pipeline/sort_failure.h"
#include "rotation/file_rotation.h"
#include "rotation/rotation_journal.h"
#include "support/array_store.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

NameRunResult ended(RunEnd end) {
    NameRunResult result;
    result.end = end;
    return result;
}

NameRunResult failedWith(Status status) {
    NameRunResult result;
    result.end = RunEnd::failed;
    result.status = std::move(status);
    return result;
}

// One run from loading to rotation. The phases are methods so that each reads as the
// step it is; the state between them is the members.
class NameRun {
  public:
    NameRun(const NameRunSettings& settings, ControlBlock& cb, RunView& view,
            const NameRunHooks& hooks)
        : settings_(settings),
          cb_(cb),
          view_(view),
          hooks_(hooks),
          data_(*settings.fs, settings.dataDirectory),
          target_(*settings.fs, settings.targetDirectory.empty() ? settings.dataDirectory
                                                                 : settings.targetDirectory) {}

    NameRunResult run() {
        NameRunResult result;
        // Out of memory before the rotation ends the run as any failure does, through
        // the clean-up below; the rotation catches its own.
        try {
            result = phases();
        } catch (...) {
            result = failedWith(caughtFailure());
        }
        // Whatever failed after the store refused the table follows from that refusal.
        if (result.end == RunEnd::failed && !table_.failure()) result.status = table_.failure();
        // The closing step: whatever the end, the change list goes.
        changes_.close().ignoreFailure();  // the list is deleted next, which is reported
        Status deleted = deleteChangeList(target_);
        if (result.end != RunEnd::finished) {
            // The run's own end is what is told; a .NEW left behind is made afresh next run.
            newFiles_.abandon().ignoreFailure();
            if (result.end == RunEnd::failed && !deleted)
                result.status = std::move(result.status).annotated("; " + deleted.message());
        } else if (!deleted) {
            // The new database is in place; only the list remains.
            result.status = result.status
                                ? deleted
                                : std::move(result.status).annotated("; " + deleted.message());
        }
        result.changeCount = changeCount_;
        result.zeroedFields = zeroedFields_;
        result.spellingsAdded = spellings_.added;
        return result;
    }

  private:
    // A step answers the end of the run when the run ends there, and none to go on.
    using Step = std::optional<NameRunResult>;
    static Step failedIf(const Status& s) { return s ? Step() : Step(failedWith(s)); }

    using Phase = Step (NameRun::*)();

    NameRunResult phases() {
        static constexpr Phase inOrder[] = {
            &NameRun::takeDirectories,  // both directories locked and fit to work in
            &NameRun::noteSources,      // the database files as found; room for new ones
            &NameRun::load,             // the names alphabetised in the table
            &NameRun::listSteps,        // the editor and the review
            &NameRun::renumber,         // load order, new numbers, the changes applied
            &NameRun::writeNewFiles,    // the record files rewritten, the name file rebuilt
            &NameRun::checkTable,       // the store answered every call of the table
            &NameRun::writeReport,      // the report's section beside them
        };
        for (const Phase phase : inOrder)
            if (Step end = (this->*phase)()) return std::move(*end);
        return rotate();
    }

    // Both directories are held for the whole run, and must be fit to work in.
    Step takeDirectories() {
        FileSystem& fs = *settings_.fs;
        Status s = fs.lockDirectory(data_.path(), &dataLock_);
        if (s && target_.path() != data_.path()) s = fs.lockDirectory(target_.path(), &targetLock_);
        for (const DataDirectory* dir : {&data_, &target_})
            if (s) s = checkSystemFilesAreRegular(*dir);
        for (const DataDirectory* dir : {&data_, &target_})
            if (s) s = refuseInterruptedRotation(*dir);
        return failedIf(s);
    }

    // A rotation that an earlier run committed but did not finish must be finished
    // (recoverInterruptedRotation) before this run writes .NEW files over its own.
    static Status refuseInterruptedRotation(const DataDirectory& dir) {
        std::string journal;
        bool exists = false;
        Status s = findJournal(dir, &journal, &exists);
        if (!s || !exists) return s;
        return Status::refused(journal +
                               " shows an interrupted replacement of the database files; start "
                               "tolmir again to finish it first");
    }

    // Before the first read: another program that writes to the database while this run
    // works on it must not have its work silently dropped by the rotation.
    Step noteSources() {
        Status s = identifySources(*settings_.fs,
                                   {data_.pathOf(nameFileName), data_.pathOf(individualFileName),
                                    data_.pathOf(marriageFileName)},
                                   &sources_);
        if (!s) return failedWith(s);
        // The new files are about as large as the ones they are made from.
        std::uint64_t bytes = 0;
        for (const SourceFile& source : sources_) bytes += source.identity.size;
        return failedIf(checkRoomForNewFiles(target_, bytes));
    }

    Step load() {
        const LoadResult loaded =
            loadAlphabetisedNames(data_, settings_.rules, cb_, view_, &table_);
        switch (loaded.end) {
            case LoadEnd::loaded:
                report_.noteListedNames(*table_);
                return std::nullopt;
            case LoadEnd::tableFailed:
                return ended(RunEnd::tableFailed);
            case LoadEnd::sortFailed:
                return ended(RunEnd::sortFailed);
            case LoadEnd::failed:
                break;
        }
        return failedWith(loaded.status);
    }

    // The editor, then the review when the editor recorded changes, then the change
    // records turned from list positions into old numbers.
    Step listSteps() {
        Status s = openChangeList(target_, &changes_);
        if (!s) return failedWith(s);
        changeCount_ = 0;
        Step end = editorStep();
        if (!end && changeCount_ != 0 && hooks_.review) end = reviewStep();
        if (!end && changeCount_ != 0)
            end = failedIf(resolveChangePositions(*table_, changes_, changeCount_));
        if (!end) end = failedIf(learnHeldSpellings());
        return end;
    }

    Step editorStep() {
        ListContext list{
            *table_, cb_, changes_, changeCount_, target_, settings_.rules.letters(), &spellings_};
        setListBox(cb_);
        int answer = -1;
        Status s = hooks_.editor ? hooks_.editor(list, &answer)
                                 : Status::invalid("the run has no name list editor");
        if (!s) return failedWith(s);
        return answer == -1 ? Step(ended(RunEnd::stopped)) : Step();
    }

    Step reviewStep() {
        std::int32_t count = changeCount_;
        ListContext review{*table_, cb_, changes_, count, target_, settings_.rules.letters()};
        setListBox(cb_);
        int answer = -1;
        Status s = hooks_.review(review, &answer);
        if (!s) return failedWith(s);
        return answer == -1 ? Step(ended(RunEnd::stopped)) : Step();
    }

    // Past the review: the spellings held back are the user's now.
    Status learnHeldSpellings() {
        Status s = appendToDictionary(target_, spellings_.held);
        if (!s) return s;
        spellings_.added += static_cast<std::int32_t>(spellings_.held.size());
        spellings_.held.clear();
        return Status::ok();
    }

    // The names back in load order, numbered anew, and the changes applied to them.
    Step renumber() {
        const std::int16_t reordered = restoreLoadOrder(cb_, *table_, view_);
        if (reordered < 0) return sortFailed(reordered);
        assignNewNumbers(*table_, view_);
        Status s = report_.noteChanges(*table_, changes_, changeCount_, settings_.rules.letters());
        if (s) s = applyChanges(*table_, changes_, changeCount_);
        return failedIf(s);
    }

    // NAME2.NEW, INDIV2.NEW and MARR2.NEW, written and synced; what the rebuild answers
    // is kept for the rotation.
    Step writeNewFiles() {
        if (!numbersFitTheTable()) {
            // Only a missing root name with every name in use numbers past N; the rebuild
            // then ends with its notice, and nothing need be written first.
            NameRunResult result = rebuildNameFile();
            if (result.end == RunEnd::rootAbsent) return result;
            return failedWith(Status::badData("the names of " + data_.pathOf(nameFileName) +
                                              " cannot be numbered within their count"));
        }
        // A record file another program wrote to meanwhile is reported as that, before its
        // new length reads as a damaged header.
        Status s = checkSourcesUnchanged(*settings_.fs, sources_, SourceCheck::identity);
        if (!s)
            return failedWith(std::move(s).annotated(
                "; nothing was renamed: the database files are as they were, and no new file "
                "was written"));
        // The renumbering needs the table only as it is now, in old-number order.
        NewNumberMap map({});
        s = NewNumberMap::build(*table_, &map);
        if (!s) return failedWith(s);
        rebuilt_ = rewriteBesideRebuild(map, seen_);
        if (rebuilt_.end != RunEnd::finished) return rebuilt_;
        return std::nullopt;
    }

    // The record files were summed and tallied as they were written: the rotation need
    // not read them back.
    NameRunResult rotate() {
        const WrittenSet written = newFiles_.written(seen_);
        bool committed = false;
        Status s;
        try {
            s = rotateFiles(newFiles_, sources_, written, &committed);
        } catch (...) {
            // Where the renames stopped only the journal knows; the next start reads it,
            // as after a crash. Nothing may be taken away here.
            committed = true;
            s = caughtFailure().annotated(
                "; the replacement of the files stopped: the next start of tolmir finishes it or "
                "puts the old files back");
        }
        if (!s && !committed) return failedWith(s);
        // Once committed the new set is the database, even when the renames stopped
        // half way and could not be undone: the next start finishes them.
        NameRunResult result = std::move(rebuilt_);
        result.status = s;
        result.replacementUnfinished = !s;
        return result;
    }

    // The record files are rewritten on this thread, which shows the run, while a second
    // thread rebuilds the names and writes NAME2.NEW. This thread takes the names still in
    // use out of the table first, so the table is gone before the second thread starts;
    // from then on the rewrite uses only the map and the record writers, the rebuild only
    // the kept names, the name writer and rootAdded_ (read here once it is joined), and
    // both read the set's file access, looked up before either starts. The second thread
    // starts once the rewrite has looked at the directory for the last time and the name
    // file's name is chosen, so that every operation of either on the file system from
    // then on is one whose failure ends the run. Its view calls are shown after the
    // rewrite's, as they come, so the user sees what the work in line shows; a failed
    // rewrite ends the run alone, whatever the names did meanwhile. With no thread to be
    // had, the names are rebuilt after the rewrite, in line.
    NameRunResult rewriteBesideRebuild(const NewNumberMap& map, WrittenRecordFile* seen) {
        HandedOverView handed;
        NameRunResult rebuilt;
        std::string namePath;
        KeptNames names;
        std::int32_t nameCount = 0;
        FieldUses uses;
        uses.watched = report_.watchedNumbers();
        RecordFilesRewrite rewrite;
        Status s = rewrite.open(data_, newFiles_);
        // Last, so that it is joined on every way out, an exception of this thread's too,
        // before what it uses goes: the set's files go only once it is done with them.
        std::jthread worker;
        if (s) {
            namePath = newFiles_.pathOf(nameBase);
            nameCount = keepNames(&names, handed);
            startWorkerThread(&worker, [&](const std::stop_token&) {
                // Out of memory ends the run as it would in line.
                try {
                    rebuilt = rebuildKept(names, nameCount, namePath, handed);
                } catch (...) {
                    rebuilt = failedWith(caughtFailure());
                }
                handed.end();
            });
            s = rewrite.write(map, view_, &zeroedFields_, seen, &uses);
            if (s) report_.noteFields(uses);
        }
        const bool beside = worker.joinable();
        if (beside) {
            if (s) handed.replayInto(view_);
            worker.join();
        }
        if (!s) {
            // At once, as the rewrite in line did: the name file too, if it was written.
            newFiles_.abandon().ignoreFailure();  // as at the run's end
            return failedWith(s);
        }
        if (!beside) {
            handed.end();
            handed.replayInto(view_);
            return withRecordFilesSynced(rebuildKept(names, nameCount, namePath, view_));
        }
        return withRecordFilesSynced(rebuilt);
    }

    NameRunResult rebuildNameFile() {
        const std::string namePath = newFiles_.pathOf(nameBase);
        KeptNames names;
        const std::int32_t nameCount = keepNames(&names, view_);
        return withRecordFilesSynced(rebuildKept(names, nameCount, namePath, view_));
    }

    // The names still in use, flat; nothing reads the table after them, so its memory goes
    // at once, before the rebuild's own and beside the rewrite's. Answers N.
    std::int32_t keepNames(KeptNames* names, RunView& view) {
        const std::int32_t nameCount = table_->nameCount();
        dropUnusedNames(*table_, names, view);
        table_.release();
        return nameCount;
    }

    // The rest of the name file's rebuild up to its sync, into `namePath`; the record
    // files are left alone.
    NameRunResult rebuildKept(KeptNames& names, std::int32_t nameCount, const std::string& namePath,
                              RunView& view) {
        std::int32_t root = 0;
        for (;;) {
            sortNamesFinal(names, view);
            const RootSearch search = findRootName(names, nameCount, &root, view);
            if (search == RootSearch::found) break;
            if (search == RootSearch::added) rootAdded_ = true;
            if (search == RootSearch::noRoom) return ended(RunEnd::rootAbsent);
        }
        linkNames(names, root);
        FileAccess access;
        Status s = newFiles_.accessFor(nameBase, &access);
        if (s)
            s = writeNameFile(newFiles_.nameWriter(), *settings_.fs, namePath, names, view, access);
        if (!s) return failedWith(s);
        NameRunResult result = ended(RunEnd::finished);
        result.namesWritten = keptCount(names);
        return result;
    }

    // The record files reached the disk while the names were rebuilt; they are synced
    // last, before anything is renamed.
    NameRunResult withRecordFilesSynced(NameRunResult rebuilt) {
        if (rebuilt.end != RunEnd::finished) return rebuilt;
        Status s = newFiles_.finish();
        if (!s) return failedWith(s);
        return rebuilt;
    }

    // Whatever was made from a table the store failed is not to become the database.
    Step checkTable() { return failedIf(table_.failure()); }

    // The section of the change report, written under its pending name with the new files,
    // so that the rotation makes it part of the report exactly when it makes them the
    // database.
    Step writeReport() {
        ChangeReport& report = report_.report();
        const Clock& clock = settings_.clock ? *settings_.clock : monotonicClock();
        report.calendarSeconds = clock.calendarSeconds();
        report.version = TOLMIR_VERSION;
        report.directory = reportedDirectory(data_.path());
        if (target_.path() != data_.path()) report.target = reportedDirectory(target_.path());
        report.rules = ruleNames(settings_.rules);
        if (rootAdded_) report.rootAdded = "Name";
        report.namesAfter = rebuilt_.namesWritten;
        Status s = listFilesWritten(report);
        if (s)
            s = newFiles_.writeOwnFile(reportFile, reportSection(report),
                                       NewDatabaseSet::OwnFileWrite::append);
        if (!s) return failedWith(s);
        // Nothing reads the run's report after its section: the result takes it whole.
        rebuilt_.report = std::move(report);
        rebuilt_.reportPath = target_.pathOf(reportName);
        return std::nullopt;
    }

    Status listFilesWritten(ChangeReport& report) const {
        std::vector<std::string> olds;
        for (const char* base : rotatedBases) {
            report.filesWritten.push_back(datNameOf(base));
            // The rotation keeps a .DAT that is there as .OLD.
            const std::string dat = target_.pathOf(datNameOf(base));
            int error = 0;
            const FileKind kind = settings_.fs->kindOf(dat, &error);
            if (error != 0) return fileFailure("examine", dat, error);
            if (kind == FileKind::regular) olds.push_back(oldNameOf(base));
        }
        report.filesWritten.insert(report.filesWritten.end(), olds.begin(), olds.end());
        for (const ChangeReport::Respelling& respelling : report.respellings)
            if (respelling.learnt) {
                report.filesWritten.push_back(dictionaryName);
                break;
            }
        report.filesWritten.push_back(reportName);
        return Status::ok();
    }

    bool numbersFitTheTable() const {
        NameEntry entry;
        for (std::int32_t i = 1; i <= table_->nameCount(); ++i) {
            table_->get(i, &entry);
            if (entry.newNumber > table_->nameCount()) return false;
        }
        return true;
    }

    NameRunResult sortFailed(std::int16_t code) {
        view_.showMessage(sortFailureLines(code));
        view_.waitForKey();
        return ended(RunEnd::sortFailed);
    }

    const NameRunSettings& settings_;
    ControlBlock& cb_;
    RunView& view_;
    const NameRunHooks& hooks_;
    DataDirectory data_;
    DataDirectory target_;
    std::unique_ptr<DirectoryLock> dataLock_;
    std::unique_ptr<DirectoryLock> targetLock_;
    std::vector<SourceFile> sources_;
    // What the rewrite tallied of INDIV2.NEW and MARR2.NEW, and what the rebuild answered.
    WrittenRecordFile seen_[2];
    NameRunResult rebuilt_;
    HeldNameTable table_;
    ChangeList changes_;
    std::int32_t changeCount_ = 0;
    DictionarySpellings spellings_;
    ZeroedFields zeroedFields_;
    RunReport report_;
    bool rootAdded_ = false;  // the rebuild's, which may run on a second thread
    // A run that does not finish leaves no new file behind: none is of use without the
    // others. After the locks, so that the files go while the directories are held.
    NewDatabaseSet newFiles_{target_};
};

}  // namespace

void setListBox(ControlBlock& cb) {
    cb.boxTop = 1;
    cb.boxLeft = 1;
    cb.boxBottom = 20;
    cb.boxRight = 80;
    cb.startItem = 1;
    cb.toneOff = 0;
}

NameRunResult runNames(const NameRunSettings& settings, ControlBlock& cb, RunView& view,
                       const NameRunHooks& hooks) {
    if (settings.fs == nullptr) return failedWith(Status::invalid("the run has no file system"));
    NameRun run(settings, cb, view, hooks);
    return run.run();
}

}  // namespace tolmir
