// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/run_dialogues.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/key_codes.h"
#include "console/platform.h"
#include "db/file_names.h"
#include "input/wait.h"
#include "interactive/screen_run_view.h"
#include "interactive/start_recovery.h"
#include "screens/fixed_screens.h"
#include "support/file_tests.h"
#include "util/path_text.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

std::string menuLine(const std::string& text) {
    std::string line = text;
    if (line.size() < 29) line.resize(29, ' ');
    return line;
}

// The menu's answer as a directory; false when the user leaves.
bool askDirectory(DialogueWindows windows, std::string* directory) {
    static const std::vector<std::string> lines = {
        menuLine("1.  A:"),
        menuLine("2.  B:"),
        menuLine("3.  C:\\PAF\\DATA"),
        menuLine("4.  Other"),
        menuLine("0.  Return to System"),
    };
    windows.menu.left = 20;
    windows.menu.selection = 1;
    showWindow(windows.menu, lines, " Where is NAME2.DAT located? ", windows.footer, windows.cb);
    if (stopSignal() != 0) return false;
    switch (windows.menu.selection) {
        case 1:
            *directory = systemPath("A:/");
            break;
        case 2:
            *directory = systemPath("B:/");
            break;
        case 3:
            *directory = systemPath("C:/PAF/DATA/");
            break;
        case 4: {
            moveCursor(21, 25, true);
            writeAtCursor("Location of NAME2.DAT: ", false);
            std::string typed;
            if (!readLine(&typed)) return false;
            // Typed in code page 437, used as a path in the locale's encoding.
            *directory = pathAsGiven(cp437ToLocale(typed));
            setColours(7, 0);
            moveCursor(21, 25);
            writeAtCursor(std::string(80, ' '), false);
            break;
        }
        default:
            return false;
    }
    drawTitleScreen();
    return true;
}

// The complaint about a directory, then a key; false on a termination signal.
bool refuseDirectory(const char* reason) {
    clearScreen();
    writeAtCursor(reason, true);
    writeAtCursor("", true);
    writeAtCursor("Hit any key to try again.", true);
    return waitForKeyCode() != 0;
}

void writeRuleState(int row, bool on, const char* onText, const char* offText) {
    moveCursor(row, 18);
    writeAtCursor(on ? onText : offText, false);
}

}  // namespace

bool chooseDirectory(FileSystem& fs, const std::string& commandLine, DialogueWindows windows,
                     std::string* directory) {
    bool firstPass = true;
    for (;;) {
        drawTitleScreen();
        if (firstPass && !commandLine.empty()) {
            *directory = commandLine;
        } else if (!askDirectory(windows, directory)) {
            return false;
        }
        firstPass = false;
        *directory = withFinalSeparator(*directory);
        if (directoryExists(fs, *directory) == 0) {
            if (!refuseDirectory("The directory you have selected does not exist.")) return false;
            continue;
        }
        // A rotation an earlier run left half done may have moved NAME2.DAT away; it is
        // finished before the directory is judged. One that cannot be is explained on the
        // screen, and the directory is not used.
        if (!recoverOnScreen(fs, *directory)) {
            if (stopSignal() != 0) return false;
            continue;
        }
        if (fileExists(fs, *directory + nameFileName) == 0) {
            if (!refuseDirectory("The directory you have selected does not contain NAME2.DAT.")) {
                return false;
            }
            continue;
        }
        return true;
    }
}

RulesAnswer chooseRules(DialogueWindows windows, SpellingRules* rules) {
    static const std::vector<std::string> lines = {
        "1.  Always capitialize the first letter", "2.  Capitalize after Mc ",
        "3.  Capitalize after Mac     ",           "4.  Change the directory     ",
        "0.  Proceed                  ",
    };
    const std::string title = "     Rules to follow in capitalizing     ";
    for (;;) {
        drawTitleScreen();
        writeRuleState(21, rules->capitalizeFirst, "First letter ALWAYS capitialized",
                       "First letter case remains as is");
        writeRuleState(22, rules->capitalizeAfterMc, "The letter following Mc is capitalized",
                       "The letter following Mc is NOT capitalized");
        writeRuleState(23, rules->capitalizeAfterMac, "The letter following Mac is capitalized",
                       "The letter following Mac is NOT capitalized");
        // No menu line toggles it: only the command line turns it on.
        if (rules->accents) writeRuleState(24, true, "Accented letters follow the same rules", "");
        windows.menu.left = static_cast<std::int16_t>(38 - static_cast<int>(title.size()) / 2);
        windows.menu.selection = 1;
        showWindow(windows.menu, lines, title, windows.footer, windows.cb);
        switch (windows.menu.selection) {
            case 1:
                rules->capitalizeFirst = !rules->capitalizeFirst;
                break;
            case 2:
                rules->capitalizeAfterMc = !rules->capitalizeAfterMc;
                break;
            case 3:
                rules->capitalizeAfterMac = !rules->capitalizeAfterMac;
                break;
            case 4:
                return RulesAnswer::changeDirectory;
            default:
                return RulesAnswer::proceed;
        }
    }
}

}  // namespace tolmir
