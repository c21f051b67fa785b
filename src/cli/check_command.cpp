/*
 * Turns one database check into an exit status: the report goes to out only once the check has
 * run, and a missing directory or failed check goes to err instead.
 */
#include "cli/check_command.h"

#include "db/database_check.h"

namespace tolmir::cli {

int runCheck(FileSystem& fs, const std::string& directory, std::FILE* out, std::FILE* err) {
    if (fs.kindOf(directory) != FileKind::directory) {
        std::fprintf(err, "tolmir: %s is not an existing directory\n", directory.c_str());
        return 1;
    }
    CheckReport report;
    Status s = checkDatabase(fs, directory, &report);
    if (!s) {
        std::fprintf(err, "tolmir: %s\n", s.message().c_str());
        return 1;
    }
    std::fputs(formatCheckReport(report).c_str(), out);
    return report.sound ? 0 : 1;
}

}  // namespace tolmir::cli
