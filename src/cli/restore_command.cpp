// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/restore_command.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <vector>

#include "db/data_directory.h"
#include "db/record_count.h"
#include "db/system_files.h"
#include "rotation/command_start.h"
#include "rotation/generations.h"
#include "rotation/old_set_restore.h"
#include "support/change_report.h"
#include "util/clock.h"
#include "util/standard_text.h"
#include "util/stop_signals.h"
#include "util/stoppable_file_system.h"

namespace tolmir::cli {

namespace {

// The restore's section of the change report, written with the copies, so that it is
// part of the report exactly when the .OLD set is the database again.
Status writeRestoreReport(NewDatabaseSet& copies, int generation) {
    const DataDirectory& directory = copies.directory();
    ChangeReport report;
    report.kind = ChangeReport::Kind::restore;
    report.generation = generation;
    report.calendarSeconds = monotonicClock().calendarSeconds();
    report.version = TOLMIR_VERSION;
    report.directory = reportedDirectory(directory.path());
    Status s = readRecordCount(directory.fs(), directory.pathOf(nameFileName), &report.namesBefore);
    if (s) s = readRecordCount(directory.fs(), copies.pathOf(nameBase), &report.namesAfter);
    if (!s) return s;
    for (const char* base : rotatedBases) report.filesWritten.push_back(datNameOf(base));
    for (const char* base : rotatedBases) report.filesWritten.push_back(oldNameOf(base));
    report.filesWritten.push_back(reportName);
    return copies.writeOwnFile(reportFile, reportSection(report),
                               NewDatabaseSet::OwnFileWrite::append);
}

std::string dateOf(std::int64_t nanoseconds) {
    const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1000000000);
    std::tm local = {};
    char text[32];
#if defined(_WIN32)
    const bool known = localtime_s(&local, &seconds) == 0;
#else
    const bool known = localtime_r(&seconds, &local) != nullptr;
#endif
    if (!known || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return "date unknown";
    return text;
}

// "NAME2.003 2100 bytes, 24 names", or that it is missing.
std::string describeFile(FileSystem& fs, const std::string& folder, const std::string& name,
                         const char* counted) {
    FileIdentity identity;
    std::int32_t count = 0;
    if (name.empty() || !fs.identify(folder + name, &identity)) return name + " missing";
    const Status counting = readRecordCount(fs, folder + name, &count);
    return name + " " + std::to_string(identity.size) + " bytes" +
           (counting ? ", " + std::to_string(count) + " " + counted : ", no count");
}

// One line of the list: what to give --restore for it, when it was kept (the date of its
// record, written by the run that kept it) and each file's size and count.
std::string describeBackup(FileSystem& fs, const std::string& label, const std::string& folder,
                           const std::array<std::string, 4>& files) {
    static const char* const counted[] = {"names", "individuals", "marriages"};
    FileIdentity record;
    std::string line = label + "\t" +
                       (!files[3].empty() && fs.identify(folder + files[3], &record)
                            ? "kept " + dateOf(record.modified)
                            : std::string("date unknown (no record)"));
    for (std::size_t i = 0; i < 3; ++i)
        line += "\t" + describeFile(fs, folder, files[i], counted[i]);
    return line + "\n";
}

int listBackups(FileSystem& fs, const std::string& directory, std::FILE* out, std::FILE* err) {
    const DataDirectory data(fs, directory);
    std::vector<Generation> generations;
    std::string folder;
    bool exists = false;
    Status s = findGenerationsFolder(data, &folder, &exists);
    if (s) s = listGenerations(data, &generations);
    if (!s) {
        writeLine(err, "tolmir: " + s.message());
        return 1;
    }
    std::string text;
    std::array<std::string, 4> old;
    bool anyOld = false;
    for (std::size_t i = 0; i < rotatedBases.size(); ++i) {
        const std::string path = data.pathOf(oldNameOf(rotatedBases[i]));
        if (fs.kindOf(path) == FileKind::regular) {
            old[i] = fileNameOf(path);
            anyOld = true;
        }
    }
    const std::string record = data.pathOf(oldSetRecordName);
    if (fs.kindOf(record) == FileKind::regular) old[3] = fileNameOf(record);
    if (anyOld) text += describeBackup(fs, "--restore", directory, old);
    for (auto it = generations.rbegin(); it != generations.rend(); ++it)
        text += describeBackup(fs, "--generation " + std::to_string(it->number), folder, it->files);
    if (text.empty()) {
        writeLine(err, "tolmir: there are no backups in " + directory + ": no .OLD set and no " +
                           generationsFolderName);
        return 0;
    }
    // A failed write shows on `out` itself, which the command's end checks.
    (void)writeText(out, text);
    return 0;
}

}  // namespace

int runRestore(FileSystem& baseFs, const CliOptions& options, std::FILE* out, std::FILE* err) {
    const std::string& directory = options.directory;
    // From here on a signal ends the restore through its clean-up, or, once a rotation has
    // begun, waits for its end.
    StopSignals stop;
    std::vector<std::string> done;
    bool isDirectory = false;
    Status s = recoverAtStart(baseFs, directory, &done, &isDirectory);
    if (!isDirectory) {
        writeLine(err,
                  "tolmir: " + (s ? directory + " is not an existing directory" : s.message()));
        return 1;
    }
    for (const std::string& line : done) writeLine(err, "tolmir: " + line);
    if (s && options.restoreList) return listBackups(baseFs, directory, out, err);
    StoppableFileSystem fs(baseFs);
    bool committed = false;
    std::vector<std::string> notes;
    const int generation = options.restoreGeneration;
    const auto report = [generation](NewDatabaseSet& copies) {
        return writeRestoreReport(copies, generation);
    };
    if (s && generation == 0)
        s = restoreOldSet(DataDirectory(fs, directory), &committed, &notes, report);
    if (s && generation != 0)
        s = restoreGeneration(DataDirectory(fs, directory), generation, &committed, &notes, report);
    if (!committed) {
        writeLine(err, "tolmir: " + s.message());
        if (const int signal = stopSignal())
            writeLine(err, "tolmir: stopped by " + signalName(signal) +
                               "; the database files are as they were");
        return failedExitStatus();
    }
    // Committed, but the renames stopped half way or what followed them failed: the
    // message says what the next start does about it, and success is not claimed.
    if (!s) {
        writeLine(err, "tolmir: " + s.message());
        return 1;
    }
    const std::string reportPath = DataDirectory(baseFs, directory).pathOf(reportName);
    if (generation == 0)
        writeLine(err, "tolmir: the .OLD set is the database again in " + directory +
                           ": NAME2.DAT, INDIV2.DAT and MARR2.DAT are what NAME2.OLD, INDIV2.OLD "
                           "and MARR2.OLD were, and the files they replaced are the .OLD set now "
                           "(a second --restore goes back); " +
                           reportPath + " tells so.");
    else
        writeLine(err, "tolmir: generation " + std::to_string(generation) +
                           " is the database again in " + directory +
                           ": NAME2.DAT, INDIV2.DAT and MARR2.DAT are copies of it, the files "
                           "they replaced are the .OLD set now (--restore goes back to them), "
                           "and the .OLD set before is the newest generation in " +
                           generationsFolderName + "; " + reportPath + " tells so.");
    for (const std::string& note : notes) writeLine(err, "tolmir: " + note);
    if (const int signal = stopSignal()) {
        writeLine(err, "tolmir: " + signalName(signal) +
                           " arrived once the copies were committed, so the files were "
                           "replaced first");
        return 128 + signal;
    }
    return 0;
}

}  // namespace tolmir::cli
