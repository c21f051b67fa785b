// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed screens that frame a run: the back-up warning, the title screen repainted
// behind the menus and phase messages, the banner over the closing texts, the stop
// message and the finishing text.

#include <cstdint>
#include <string>

#include "support/control_block.h"

namespace tolmir {

// Draws the warning in foreground `foreground` on `background` and waits: F1 or a click
// on Proceed answers 0, any other key or a click on Quit -1 (a termination signal too).
// Returns only when no button is down, with the pointer hidden.
int showWarning(int foreground, int background, ControlBlock& cb);

// The whole screen as the title screen; rows 21 to 25 blank, nothing scrolled.
void drawTitleScreen();

// Clears the screen and draws the five-row banner; the cursor ends at row 6, column 1.
void drawBanner();

// The banner and, from row 7 on, the three lines that say the run stopped at the user's
// direction, and a fourth naming TOLMIR.DCT when the run added spellings to it. The
// closing step follows.
void showStopMessage(std::int32_t spellingsAdded = 0);

// The banner and the finishing text for the data directory (which ends in "/"): the
// directory is named without its final "/" when it is longer than that alone. Then the
// change report the run added its section to (its plain name, in the same directory).
void showFinishText(const std::string& dataDirectory, const std::string& reportName);

}  // namespace tolmir
