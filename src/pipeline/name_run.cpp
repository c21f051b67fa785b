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
        // The closing step: whatever the end, the change list goes.
        changes_.close();
        Status deleted = deleteChangeList(target_);
        if (result.end != RunEnd::finished) {
            newFiles_.abandon();
            if (result.end == RunEnd::failed && !deleted)
                result.status = Status::ioError(result.status.message() + "; " + deleted.message());
        } else if (!deleted) {
            // The new database is in place; only the list remains.
            result.status =
                result.status ? deleted
                              : Status::ioError(result.status.message() + "; " + deleted.message());
        }
        result.changeCount = changeCount_;
        result.zeroedFields = zeroedFields_;
        result.spellingsAdded = spellings_.added;
        return result;
    }

  private:
    NameRunResult phases() {
        FileSystem& fs = *settings_.fs;
        Status s = fs.lockDirectory(data_.path(), &dataLock_);
        if (!s) return failedWith(s);
        if (target_.path() != data_.path()) {
            s = fs.lockDirectory(target_.path(), &targetLock_);
            if (!s) return failedWith(s);
        }

        for (const DataDirectory* dir : {&data_, &target_}) {
            s = checkSystemFilesAreRegular(*dir);
            if (!s) return failedWith(s);
        }

        // A rotation that an earlier run committed but did not finish must be finished
        // (recoverInterruptedRotation) before this run writes .NEW files over its own.
        for (const DataDirectory* dir : {&data_, &target_}) {
            std::string journal;
            bool exists = false;
            s = findJournal(*dir, &journal, &exists);
            if (!s) return failedWith(s);
            if (exists)
                return failedWith(Status::refused(
                    journal +
                    " shows an interrupted replacement of the database files; start tolmir "
                    "again to finish it first"));
        }

        // Before the first read: another program that writes to the database while this run
        // works on it must not have its work silently dropped by the rotation.
        s = identifySources(fs,
                            {data_.pathOf(nameFileName), data_.pathOf(individualFileName),
                             data_.pathOf(marriageFileName)},
                            &sources_);
        if (!s) return failedWith(s);
        // The new files are about as large as the ones they are made from.
        std::uint64_t bytes = 0;
        for (const SourceFile& source : sources_) bytes += source.identity.size;
        s = checkRoomForNewFiles(target_, bytes);
        if (!s) return failedWith(s);

        const LoadResult loaded =
            loadAlphabetisedNames(data_, settings_.rules, cb_, view_, &table_);
        switch (loaded.end) {
            case LoadEnd::loaded:
                break;
            case LoadEnd::tableFailed:
                return ended(RunEnd::tableFailed);
            case LoadEnd::sortFailed:
                return ended(RunEnd::sortFailed);
            case LoadEnd::failed:
                return failedWith(loaded.status);
        }

        report_.noteListedNames(*table_);
        std::optional<NameRunResult> early = listSteps();
        if (early) return *early;

        const std::int16_t reordered = restoreLoadOrder(cb_, *table_, view_);
        if (reordered < 0) return sortFailed(reordered);
        assignNewNumbers(*table_, view_);
        s = report_.noteChanges(*table_, changes_, changeCount_, settings_.rules.letters());
        if (s) s = applyChanges(*table_, changes_, changeCount_);
        if (!s) return failedWith(s);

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
        s = checkSourcesUnchanged(fs, sources_, SourceCheck::identity);
        if (!s)
            return failedWith(Status::refused(s.message() +
                                              "; nothing was renamed: the database files are as "
                                              "they were, and no new file was written"));
        // The renumbering needs the table only as it is now, in old-number order.
        NewNumberMap map({});
        s = NewNumberMap::build(*table_, &map);
        if (!s) return failedWith(s);
        WrittenRecordFile seen[2];
        NameRunResult result = rewriteBesideRebuild(map, seen);
        if (result.end != RunEnd::finished) return result;

        // The record files were summed and tallied as they were written: the rotation
        // need not read them back.
        WrittenSet written;
        FileFingerprint names;
        if (newFiles_.nameWriter().contentSum(&names.size, &names.crc))
            written.fingerprints[0] = names;
        for (int k = 0; k < 2; ++k) {
            const RecordFileWriter& writer =
                newFiles_.recordWriter(k == 0 ? RecordKind::individual : RecordKind::marriage);
            FileFingerprint sum;
            written.recordFiles[k] = seen[k];
            // The size is the one the file was given, for the check of its length.
            if (writer.contentSum(&sum.size, &sum.crc)) {
                written.fingerprints[k + 1] = sum;
                written.recordFiles[k].size = sum.size;
            } else {
                written.recordFiles[k].count = -1;
            }
        }
        s = writeReport(result);
        if (!s) return failedWith(s);
        bool committed = false;
        try {
            s = rotateFiles(newFiles_, sources_, written, &committed);
        } catch (...) {
            // Where the renames stopped only the journal knows; the next start reads it,
            // as after a crash. Nothing may be taken away here.
            committed = true;
            s = Status::ioError(caughtFailure().message() +
                                "; the replacement of the files stopped: the next start of "
                                "tolmir finishes it or puts the old files back");
        }
        if (!s && !committed) return failedWith(s);
        // Once committed the new set is the database, even when the renames stopped
        // half way and could not be undone: the next start finishes them.
        result.status = s;
        result.replacementUnfinished = !s;
        return result;
    }

    // The editor, then the review when the editor recorded changes, then the change
    // records turned from list positions into old numbers.
    std::optional<NameRunResult> listSteps() {
        Status s = openChangeList(target_, &changes_);
        if (!s) return failedWith(s);
        changeCount_ = 0;
        ListContext list{
            *table_, cb_, changes_, changeCount_, target_, settings_.rules.letters(), &spellings_};

        setListBox(cb_);
        int answer = -1;
        s = hooks_.editor ? hooks_.editor(list, &answer)
                          : Status::invalid("the run has no name list editor");
        if (!s) return failedWith(s);
        if (answer == -1) return ended(RunEnd::stopped);

        if (changeCount_ != 0 && hooks_.review) {
            std::int32_t count = changeCount_;
            ListContext review{*table_, cb_, changes_, count, target_, settings_.rules.letters()};
            setListBox(cb_);
            answer = -1;
            s = hooks_.review(review, &answer);
            if (!s) return failedWith(s);
            if (answer == -1) return ended(RunEnd::stopped);
        }
        if (changeCount_ != 0) {
            s = resolveChangePositions(*table_, changes_, changeCount_);
            if (!s) return failedWith(s);
        }
        // Past the review: the spellings held back are the user's now.
        for (const std::string& spelling : spellings_.held) {
            s = appendToDictionary(target_, spelling);
            if (!s) return failedWith(s);
            ++spellings_.added;
        }
        spellings_.held.clear();
        return std::nullopt;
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
            namePath = newFiles_.pathOf("NAME2");
            nameCount = keepNames(&names, handed);
            startWorkerThread(&worker, [&](std::stop_token) {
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
            newFiles_.abandon();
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
        const std::string namePath = newFiles_.pathOf("NAME2");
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
        Status s = newFiles_.accessFor("NAME2", &access);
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

    // The section of the change report, written under its pending name with the new files,
    // so that the rotation makes it part of the report exactly when it makes them the
    // database.
    Status writeReport(NameRunResult& result) {
        ChangeReport& report = report_.report();
        const Clock& clock = settings_.clock ? *settings_.clock : monotonicClock();
        report.calendarSeconds = clock.calendarSeconds();
        report.version = TOLMIR_VERSION;
        report.directory = reportedDirectory(data_.path());
        if (target_.path() != data_.path()) report.target = reportedDirectory(target_.path());
        report.rules = ruleNames(settings_.rules);
        if (rootAdded_) report.rootAdded = "Name";
        report.namesAfter = result.namesWritten;
        FileSystem& fs = *settings_.fs;
        std::vector<std::string> olds;
        for (const char* base : rotatedBases) {
            report.filesWritten.push_back(datNameOf(base));
            // The rotation keeps a .DAT that is there as .OLD.
            const std::string dat = target_.pathOf(datNameOf(base));
            int error = 0;
            const FileKind kind = fs.kindOf(dat, &error);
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
        result.report = report;
        result.reportPath = target_.pathOf(reportName);
        return newFiles_.writeOwnFile(reportFile, reportSection(report),
                                      NewDatabaseSet::OwnFileWrite::append);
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
