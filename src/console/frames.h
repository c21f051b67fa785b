// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the screen reaches the terminal. While the program works it presents the screen as
// it goes (progress): frames closer together than about a thirtieth of a second are held
// back then, so that drawing never slows a pass, and one held back is drawn at the next
// chance. Some frames must be seen whatever the pace: a phase's title before its work
// starts, the screen before a pause, and the screen whenever the program waits for input.

namespace tolmir {

enum class Frame { whileWorking, mustShow, waitingForInput };

void presentScreen(Frame frame);

}  // namespace tolmir
