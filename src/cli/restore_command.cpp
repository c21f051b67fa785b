#include "cli/restore_command.h"

#include <vector>

#include "db/data_directory.h"
#include "db/name_file_reader.h"
#include "db/system_files.h"
#include "rotation/old_set_restore.h"
#include "rotation/rotation_recovery.h"
#include "support/change_report.h"
#include "util/clock.h"
#include "util/standard_text.h"
#include "util/stop_signals.h"
#include "util/stoppable_file_system.h"

namespace tolmir::cli {

namespace {

Status nameCountOf(FileSystem& fs, const std::string& path, std::int32_t* count) {
    NameFileReader names;
    Status s = names.open(fs, path);
    if (s) *count = names.count();
    Status closed = names.close();
    return s ? closed : s;
}

// The restore's section of the change report, written with the copies, so that it is
// part of the report exactly when the .OLD set is the database again.
Status writeRestoreReport(NewDatabaseSet& copies) {
    const DataDirectory& directory = copies.directory();
    ChangeReport report;
    report.kind = ChangeReport::Kind::restore;
    report.calendarSeconds = monotonicClock().calendarSeconds();
    report.version = TOLMIR_VERSION;
    report.directory = reportedDirectory(directory.path());
    Status s = nameCountOf(directory.fs(), directory.pathOf(nameFileName), &report.namesBefore);
    if (s) s = nameCountOf(directory.fs(), copies.pathOf("NAME2"), &report.namesAfter);
    if (!s) return s;
    for (const char* base : rotatedBases) report.filesWritten.push_back(datNameOf(base));
    for (const char* base : rotatedBases) report.filesWritten.push_back(oldNameOf(base));
    report.filesWritten.push_back(reportName);
    return copies.writeOwnFile(reportFile, reportSection(report),
                               NewDatabaseSet::OwnFileWrite::append);
}

}  // namespace

int runRestore(FileSystem& baseFs, const std::string& directory, std::FILE* err) {
    // From here on a signal ends the restore through its clean-up, or, once a rotation has
    // begun, waits for its end.
    StopSignals stop;
    int error = 0;
    if (baseFs.kindOf(directory, &error) != FileKind::directory) {
        if (error != 0)
            writeLine(err, "tolmir: " + fileFailure("examine", directory, error).message());
        else
            writeLine(err, "tolmir: " + directory + " is not an existing directory");
        return 1;
    }
    std::vector<std::string> done;
    Status s = checkSystemFilesAreRegular(DataDirectory(baseFs, directory));
    if (s) s = recoverInterruptedRotation(DataDirectory(baseFs, directory), &done);
    for (const std::string& line : done) writeLine(err, "tolmir: " + line);
    StoppableFileSystem fs(baseFs);
    bool committed = false;
    if (s) s = restoreOldSet(DataDirectory(fs, directory), &committed, writeRestoreReport);
    if (!committed) {
        writeLine(err, "tolmir: " + s.message());
        if (const int signal = stopSignal())
            writeLine(err, "tolmir: stopped by " + signalName(signal) +
                               "; the database files are as they were");
        return 1;
    }
    writeLine(err, "tolmir: the .OLD set is the database again in " + directory +
                       ": NAME2.DAT, INDIV2.DAT and MARR2.DAT are what NAME2.OLD, INDIV2.OLD "
                       "and MARR2.OLD were, and the files they replaced are the .OLD set now "
                       "(a second --restore goes back); " +
                       DataDirectory(baseFs, directory).pathOf(reportName) + " tells so.");
    // Committed, but the renames stopped half way: the message says what the next start
    // does about it.
    if (!s) {
        writeLine(err, "tolmir: " + s.message());
        return 1;
    }
    if (const int signal = stopSignal()) {
        writeLine(err, "tolmir: " + signalName(signal) +
                           " arrived once the copies were committed, so the files were "
                           "replaced first");
        return 128 + signal;
    }
    return 0;
}

}  // namespace tolmir::cli
