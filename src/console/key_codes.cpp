// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/key_codes.h"

#include <string_view>

namespace tolmir::scan {

namespace {

struct KeyRow {
    std::uint8_t firstScan;
    std::string_view plain;
    std::string_view shifted;
};

constexpr KeyRow keyRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

constexpr std::uint8_t extraKey = 86;

}  // namespace

std::uint8_t forCharacter(std::uint8_t ch) {
    if (ch == ' ') return space;
    if (ch == 13) return enter;
    if (ch == 8) return backspace;
    if (ch == 9) return tab;
    if (ch == 27) return esc;
    for (const KeyRow& row : keyRows) {
        for (std::string_view keys : {row.plain, row.shifted}) {
            const auto at = keys.find(static_cast<char>(ch));
            if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
        }
    }
    return extraKey;
}

bool needsShift(std::uint8_t ch) {
    for (const KeyRow& row : keyRows) {
        if (row.shifted.find(static_cast<char>(ch)) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace tolmir::scan
