/*
 * Shows the user what the recovery of an interrupted rotation did or why it failed, and breaks
 * long messages into screen lines. The recovery's messages, with any error added, are wrapped and
 * drawn on a cleared screen that waits for a key, and the recovery's status goes back to the
 * caller.
 */
#include "screens/start_recovery.h"

#include <vector>

#include "console/console.h"
#include "db/data_directory.h"
#include "pipeline/rotation_recovery.h"
#include "screens/screen_run_view.h"
#include "screens/screen_text.h"

namespace tolmir {

std::vector<std::string> wrapText(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    // Runs of blanks yield empty words, which are skipped, so they shrink to a single blank.
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        // With width 5, "abcdefgh" gives the line "abcde", and "fgh" stays to be joined by later
        // words.
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(line);
            line.clear();
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // Empty text still gives one empty line.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

Status recoverOnScreen(FileSystem& fs, const std::string& directory) {
    std::vector<std::string> done;
    Status s = recoverInterruptedRotation(DataDirectory(fs, directory), &done);
    if (!s) done.push_back(s.message());
    // A failure has added its message by now, so only a success with nothing to tell leaves the
    // screen untouched.
    if (done.empty()) return s;
    setColours(7, 0);
    clearScreen();
    forgetKeptLines();
    std::vector<std::string> lines;
    for (const std::string& paragraph : done) {
        for (std::string& line : wrapText(paragraph, 79)) lines.push_back(std::move(line));
        lines.push_back("");
    }
    writeKeptLines(lines);
    writeAtCursor("Hit any key to continue.", true);
    waitForAnyKey();
    return s;
}

}  // namespace tolmir
