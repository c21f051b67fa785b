// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/check_command.h"

#include <cerrno>

#include "db/database_check.h"
#include "util/standard_text.h"

namespace tolmir::cli {

int runCheck(FileSystem& fs, const std::string& directory, std::FILE* out, std::FILE* err,
             int* outputError) {
    if (fs.kindOf(directory) != FileKind::directory) {
        writeLine(err, "tolmir: " + directory + " is not an existing directory");
        return 1;
    }
    CheckReport report;
    Status s = checkDatabase(fs, directory, &report);
    if (!s) {
        writeLine(err, "tolmir: " + s.message());
        return 1;
    }
    errno = 0;
    if (!writeText(out, formatCheckReport(report))) {
        *outputError = errno != 0 ? errno : EIO;
        return 1;
    }
    return report.sound ? 0 : 1;
}

}  // namespace tolmir::cli
