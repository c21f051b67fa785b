// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/start_recovery.h"

#include <vector>

#include "console/console.h"
#include "db/data_directory.h"
#include "input/wait.h"
#include "rotation/command_start.h"
#include "screens/kept_lines.h"

namespace tolmir {

Status recoverOnScreen(FileSystem& fs, const std::string& directory) {
    std::vector<std::string> done;
    Status s = recoverAtStart(DataDirectory(fs, directory), &done);
    if (!s) done.push_back(s.message());
    if (done.empty()) return s;
    setColours(7, 0);
    clearScreen();
    forgetKeptLines();
    std::vector<std::string> lines;
    for (const std::string& paragraph : done) {
        for (std::string& line : wrapText(paragraph, 79)) lines.push_back(std::move(line));
        lines.push_back("");
    }
    writeKeptLocaleLines(lines);
    writeAtCursor("Hit any key to continue.", true);
    waitForKeyCode();
    return s;
}

}  // namespace tolmir
