#include "screens/line_editor.h"

#include <utility>

#include "console/console.h"
#include "input/wait.h"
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

// A termination signal finishes the line as Enter would; the caller then drops it.
int waitForKey() {
    const int code = waitForKeyCode();
    return code != 0 ? code : chars::enter;
}

}  // namespace

std::string editLine(std::string text, int limit) {
    const int anchorRow = cursorRow();
    const int anchorColumn = cursorColumn();
    LineEditState state(std::move(text), limit);
    for (;;) {
        placeCursor(anchorRow, anchorColumn, false, cursorEnd, cursorEnd);
        writeAtCursor(state.text, false);
        placeCursor(anchorRow, anchorColumn + state.position, true,
                    state.insertMode ? insertCursorStart : overwriteCursorStart, cursorEnd);
        switch (state.apply(waitForKey())) {
            case LineEditState::Outcome::finished:
                placeCursor(anchorRow, anchorColumn + state.position, false, cursorEnd, cursorEnd);
                return state.result();
            case LineEditState::Outcome::beep:
                tone(beepFrequency, beepTicks);
                break;
            case LineEditState::Outcome::handled:
                break;
        }
    }
}

}  // namespace tolmir
