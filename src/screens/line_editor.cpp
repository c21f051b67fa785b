// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/line_editor.h"

#include <deque>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "screens/line_edit_state.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr int beepFrequency = 999;
constexpr int beepTicks = 1;

// Underline in insert mode, a tall block in overwrite mode.
constexpr int insertCursorStart = 6;
constexpr int overwriteCursorStart = 1;
constexpr int cursorEnd = 7;

// The next key for the field, and whether it was pasted: the characters of a paste come
// first, each as if typed, but for its line breaks and tabs (a pasted line must not end
// the field). A termination signal finishes the line as Enter would; the caller then
// drops it.
int nextKey(std::deque<int>& pasted, bool* fromPaste) {
    for (;;) {
        *fromPaste = !pasted.empty();
        if (*fromPaste) {
            const int code = pasted.front();
            pasted.pop_front();
            return code;
        }
        if (stopSignal() != 0) return chars::enter;
        std::vector<int> paste;
        const int code = keyCode(readKeyOrPaste(&paste));
        for (int c : paste) {
            if (c != chars::enter && c != chars::lineFeed && c != chars::tab) pasted.push_back(c);
        }
        if (code != 0) return code;
    }
}

}  // namespace

std::string editLine(std::string text, int limit) {
    const int anchorRow = cursorRow();
    const int anchorColumn = cursorColumn();
    LineEditState state(std::move(text), limit);
    std::deque<int> pasted;
    for (;;) {
        placeCursor(anchorRow, anchorColumn, false, cursorEnd, cursorEnd);
        writeAtCursor(state.text, false);
        placeCursor(anchorRow, anchorColumn + state.position, true,
                    state.insertMode ? insertCursorStart : overwriteCursorStart, cursorEnd);
        bool fromPaste = false;
        const int key = nextKey(pasted, &fromPaste);
        switch (state.apply(key)) {
            case LineEditState::Outcome::finished:
                placeCursor(anchorRow, anchorColumn + state.position, false, cursorEnd, cursorEnd);
                return state.result();
            case LineEditState::Outcome::beep:
                tone(beepFrequency, beepTicks);
                // One beep for a paste that does not fit, not one for each character left.
                if (fromPaste) pasted.clear();
                break;
            case LineEditState::Outcome::handled:
                break;
        }
    }
}

}  // namespace tolmir
