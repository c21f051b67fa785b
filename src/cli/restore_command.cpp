#include "cli/restore_command.h"

#include <vector>

#include "db/data_directory.h"
#include "db/system_files.h"
#include "rotation/old_set_restore.h"
#include "rotation/rotation_recovery.h"
#include "util/stop_signals.h"
#include "util/stoppable_file_system.h"

namespace tolmir::cli {

int runRestore(FileSystem& baseFs, const std::string& directory, std::FILE* err) {
    // From here on a signal ends the restore through its clean-up, or, once a rotation has
    // begun, waits for its end.
    StopSignals stop;
    int error = 0;
    if (baseFs.kindOf(directory, &error) != FileKind::directory) {
        if (error != 0)
            std::fprintf(err, "tolmir: %s\n",
                         fileFailure("examine", directory, error).message().c_str());
        else
            std::fprintf(err, "tolmir: %s is not an existing directory\n", directory.c_str());
        return 1;
    }
    std::vector<std::string> done;
    Status s = checkSystemFilesAreRegular(DataDirectory(baseFs, directory));
    if (s) s = recoverInterruptedRotation(DataDirectory(baseFs, directory), &done);
    for (const std::string& line : done) std::fprintf(err, "tolmir: %s\n", line.c_str());
    StoppableFileSystem fs(baseFs);
    bool committed = false;
    std::vector<std::string> notes;
    if (s) s = restoreOldSet(DataDirectory(fs, directory), &committed, &notes);
    if (!committed) {
        std::fprintf(err, "tolmir: %s\n", s.message().c_str());
        if (const int signal = stopSignal())
            std::fprintf(err, "tolmir: stopped by %s; the database files are as they were\n",
                         signalName(signal).c_str());
        return 1;
    }
    std::fprintf(err,
                 "tolmir: the .OLD set is the database again in %s: NAME2.DAT, INDIV2.DAT and "
                 "MARR2.DAT are what NAME2.OLD, INDIV2.OLD and MARR2.OLD were, and the files "
                 "they replaced are the .OLD set now (a second --restore goes back).\n",
                 directory.c_str());
    for (const std::string& note : notes) std::fprintf(err, "tolmir: %s\n", note.c_str());
    // Committed, but the renames stopped half way: the message says what the next start
    // does about it.
    if (!s) {
        std::fprintf(err, "tolmir: %s\n", s.message().c_str());
        return 1;
    }
    if (const int signal = stopSignal()) {
        std::fprintf(err,
                     "tolmir: %s arrived once the copies were committed, so the files were "
                     "replaced first\n",
                     signalName(signal).c_str());
        return 128 + signal;
    }
    return 0;
}

}  // namespace tolmir::cli
