// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/typed_search.h"

#include "screens/message_area.h"

namespace tolmir {
namespace {

constexpr int searchRow = 24;
constexpr int shownColumns = 79;
constexpr const char* label = " Find: ";

void show(const std::string& text) {
    std::string row = label + text;
    row.resize(shownColumns, ' ');
    writeMessage(searchRow, 1, row);
}

}  // namespace

bool TypedSearch::types(int c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == ' ' || c == '\'' || c == '-') return true;
    // Code page 437's accented letters (the currency signs among them excepted) and ß.
    return (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || c == 0xE1;
}

void TypedSearch::set(const std::string& text, std::uint64_t now) {
    if (text.empty()) {
        clear();
        return;
    }
    text_ = text;
    typedAt_ = now;
    show(text_);
}

void TypedSearch::clear() {
    if (!active()) return;
    text_.clear();
    writeMessage(searchRow, 1, std::string(shownColumns, ' '));
}

}  // namespace tolmir
