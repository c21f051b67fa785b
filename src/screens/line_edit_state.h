// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of the one-line editor and what each key does to it, apart from the screen,
// so that editLine only draws and reads keys.

#include <string>

#include "console/key_codes.h"

namespace tolmir {

struct LineEditState {
    // Starts on `initial` (cut to `limit`), in insert mode, the cursor at 0.
    LineEditState(std::string initial, int limit);

    // The working text: deletions keep its length by adding a blank at the end.
    std::string text;
    int limit;
    int position = 0;  // 0 to limit
    bool insertMode = true;

    enum class Outcome { handled, beep, finished };
    Outcome apply(int key);

    // The text with its trailing blanks removed.
    std::string result() const;

  private:
    int length() const { return static_cast<int>(text.size()); }
    bool blankAt(int at) const { return at >= length() || text[at] == ' '; }
    Outcome typeCharacter(char ch);
    void wordRight();
    void wordLeft();
};

}  // namespace tolmir
