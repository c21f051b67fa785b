// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/fixed_screens.h"

#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/platform.h"
#include "input/pointer.h"
#include "input/poll_input.h"
#include "screens/kept_lines.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr char shownVersion[] = "7.0";
constexpr char shadeGlyph = '\xB2';
constexpr int f1Scan = 59;

void shadeRows(int first, int last) {
    for (int row = first; row <= last; ++row) writeAt(row, 1, std::string(80, shadeGlyph));
}

// The four title lines, from `row` on.
void writeTitleLines(int row) {
    writeAt(row, 31, " * Quentivarro * ");
    writeAt(row + 1, 31, " *     for     * ");
    writeAt(row + 2, 25, " Personal Ancestral File (tm) ");
    writeAt(row + 3, 25, std::string("  Version ") + shownVersion + " (December 1994) ");
}

void writeCentred(int row, const std::string& text) {
    writeAt(row, 41 - static_cast<int>(text.size()) / 2, text);
}

void drawButton(int column, const std::string& label) {
    writeAt(22, column, std::string(11, ' '));
    writeAt(23, column, label);
    writeAt(24, column, std::string(11, ' '));
}

}  // namespace

int showWarning(int foreground, int background, ControlBlock& cb) {
    hidePointer();
    setColours(foreground, background);
    clearScreen();
    forgetKeptLines();
    writeAt(2, 11,
            std::string("Quentivarro for Personal Ancestral File (tm), Version ") + shownVersion);

    setColours(foreground + 16, background);
    const char* warning = "W A R N I N G ! ! !";
    writeAt(5, 10, warning);
    writeAt(5, 50, warning);
    writeAt(6, 30, warning);
    writeAt(7, 10, warning);
    writeAt(7, 50, warning);

    setColours(foreground, background);
    writeAt(11, 5, "This program will access and write to your Personal Ancestral File");
    writeAt(12, 5, "files.  You should have a back up copy or be using a copy of the PAF");
    writeAt(13, 5, "files with this program to insure that you can recover any information");
    writeAt(14, 5, "that may inadvertently be lost.  For information to use the full power");
    writeAt(15, 5, "of Quentivarro, read the documentation file.");
    writeAt(17, 15, "HAVE YOU MADE A BACK UP OR ARE YOU USING A COPY?");
    writeAt(19, 17, "Use your mouse to click on Proceed or Quit or");
    writeAt(20, 14, "Push the F1 key to continue, any other key to abort.");

    setColours(background + 8, foreground);
    drawButton(10, "  Proceed  ");
    drawButton(60, "    Quit   ");
    setColours(foreground, background);
    showPointer();
    ignoreEarlierPresses();

    int result = -1;
    std::string key;
    for (;;) {
        if (stopSignal() != 0) break;
        pollInput(cb, key);
        if (cb.eventCode == 0 && cb.eventChar == 0) continue;
        if (cb.eventLeft != 0) {
            const int row = cb.eventChar;
            const int column = cb.eventCode;
            if (row < 22 || row > 24) continue;
            if (column >= 10 && column <= 20) {
                result = 0;
                break;
            }
            if (column >= 60 && column <= 70) break;
            continue;
        }
        if (cb.eventRight != 0) continue;
        result = cb.eventCode == f1Scan && cb.eventChar == 0 ? 0 : -1;
        break;
    }
    waitButtonsReleased();
    hidePointer();
    return result;
}

void drawTitleScreen() {
    setColours(7, 0);
    forgetKeptLines();
    shadeRows(1, 20);
    for (int row = 21; row <= 25; ++row) writeAt(row, 1, std::string(80, ' '));
    setColours(14, 0);
    writeTitleLines(3);
    writeCentred(16, " Personal Ancestral File is a trademark of its owner. ");
    writeCentred(17, " This program is not affiliated with it or endorsed by it. ");
    setColours(7, 0);
}

void drawBanner() {
    setColours(7, 0);
    clearScreen();
    forgetKeptLines();
    shadeRows(1, 5);
    setColours(14, 0);
    writeTitleLines(2);
    setColours(7, 0);
    const CursorState& cursor = platform().screen.cursor;
    placeCursor(6, 1, false, cursor.startLine, cursor.endLine);
}

void showStopMessage(std::int32_t spellingsAdded) {
    drawBanner();
    writeAt(7, 1, "");
    writeKeptLines({
        "TOLMIR has stopped processing at your direction.  You will need to",
        "re-start TOLMIR to edit any names in the NAME2.DAT file.  There have",
        "been no changes made to any of your PAF files.",
    });
    // Respellings typed in the editor reach the dictionary at once: the user must not
    // take the lines above to cover it.
    if (spellingsAdded > 0)
        writeKeptLines({"TOLMIR.DCT: " + std::to_string(spellingsAdded) +
                        (spellingsAdded == 1 ? " spelling" : " spellings") +
                        " added; the database files are unchanged."});
}

void showFinishText(const std::string& dataDirectory, const std::string& reportName) {
    drawBanner();
    // The directory is the locale's text: on the screen its letters are code page 437, and
    // the normal terminal gets it as it is.
    const std::string start = "TOLMIR has finished.  Check the results with TAMBO";
    std::string named;
    if (dataDirectory.size() > 1) named = " " + dataDirectory.substr(0, dataDirectory.size() - 1);
    const std::string first = start + localeToCp437(named) + ".";
    writeAt(7, 1, "");
    writeAtCursor(first, true);
    keepLine(first, start + named + ".");
    writeKeptLines({
        "The original copies of INDIV2.DAT, MARR2.DAT, and NAME2.DAT have been renamed",
        "to INDIV2.OLD, MARR2.OLD, and NAME2.OLD.  If there are any problems reported",
        "by TAMBO, you can delete the new files TOLMIR has made and rename the .OLD",
        "files to their original names (see your DOS manual for details).",
    });
    // The report's name is the locale's text, as the directory's is.
    const std::string report = "The changes made are listed at the end of " + reportName + ".";
    writeAtCursor(localeToCp437(report), true);
    keepLine(localeToCp437(report), report);
    const std::string last = "If you have any questions, read the TOLMIRxx.DOC file.";
    writeAtCursor(last, false);
    keepLine(last);
}

}  // namespace tolmir
