// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/line_edit_state.h"

#include <algorithm>
#include <utility>

namespace tolmir {

LineEditState::LineEditState(std::string initial, int maxLength)
    : text(std::move(initial)), limit(std::max(maxLength, 0)) {
    if (length() > limit) text.resize(static_cast<std::size_t>(limit));
}

LineEditState::Outcome LineEditState::apply(int key) {
    switch (key) {
        case chars::enter:
            return Outcome::finished;
        case keyCodeOf(scan::insert):
            insertMode = !insertMode;
            return Outcome::handled;
        case chars::backspace:
            if (position > 0) {
                text.erase(static_cast<std::size_t>(position - 1), 1);
                text.push_back(' ');
                --position;
            }
            return Outcome::handled;
        case keyCodeOf(scan::del):
            if (position < length()) {
                text.erase(static_cast<std::size_t>(position), 1);
                text.push_back(' ');
            } else if (length() < limit) {
                text.push_back(' ');  // nothing under the cursor: only a trailing blank
            }
            return Outcome::handled;
        case keyCodeOf(scan::left):
            if (position > 0) --position;
            return Outcome::handled;
        case keyCodeOf(scan::right):
            if (position < length() - 1) ++position;
            return Outcome::handled;
        case keyCodeOf(scan::home):
            position = 0;
            return Outcome::handled;
        case keyCodeOf(scan::end):
            position = std::max(length() - 1, 0);
            return Outcome::handled;
        case keyCodeOf(scan::ctrlRight):
            wordRight();
            return Outcome::handled;
        case keyCodeOf(scan::ctrlLeft):
            wordLeft();
            return Outcome::handled;
        default:
            if (key >= 32 && key <= 255) return typeCharacter(static_cast<char>(key));
            return Outcome::beep;
    }
}

LineEditState::Outcome LineEditState::typeCharacter(char ch) {
    if (insertMode) {
        text.insert(static_cast<std::size_t>(position), 1, ch);
        if (length() > limit) text.resize(static_cast<std::size_t>(limit));
    } else if (position < length()) {
        text[static_cast<std::size_t>(position)] = ch;
    } else {
        // Overwriting needs a character under the cursor; moving on past the text would
        // leave the cursor beyond it, where a later insertion has nothing to attach to.
        return Outcome::beep;
    }
    if (position < limit) {
        ++position;
        return Outcome::handled;
    }
    return Outcome::beep;
}

void LineEditState::wordRight() {
    const int last = length() - 1;
    while (position < last && !blankAt(position)) ++position;
    while (position < last && blankAt(position)) ++position;
}

void LineEditState::wordLeft() {
    while (position > 0 && !blankAt(position)) --position;
    while (position > 0 && blankAt(position)) --position;
    while (position > 0 && !blankAt(position)) --position;
    if (position > 0) ++position;
}

std::string LineEditState::result() const {
    const auto lastKept = text.find_last_not_of(' ');
    return lastKept == std::string::npos ? std::string() : text.substr(0, lastKept + 1);
}

}  // namespace tolmir
