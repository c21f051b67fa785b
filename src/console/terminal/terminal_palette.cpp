// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_palette.h"

#include <curses.h>
#include <term.h>

#include <cstdio>
#include <utility>

#include "console/terminal/terminal_colours.h"

namespace tolmir {
namespace {

// The PC's text colours, blue-green-red numbered as the PC numbers them.
struct Rgb {
    int red, green, blue;
};
constexpr Rgb pcColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

constexpr std::string_view osc4 = "\033]4;";
constexpr std::string_view stringEnd = "\033\\";

std::string setColour(int index, const std::string& colour) {
    return std::string(osc4) + std::to_string(index) + ";" + colour + std::string(stringEnd);
}

// Only a colour, never a query or anything that could end the string early.
bool plainColour(std::string_view colour) {
    if (colour.empty() || colour == "?" || colour.size() > 64) return false;
    bool plain = true;
    for (char ch : colour) plain = plain && ch > ' ' && ch < 0x7F && ch != ';';
    return plain;
}

// The answer that begins at `at` (OSC 4 ;): the index of its colour and the colour, when
// it is one.
std::optional<std::pair<std::size_t, std::string_view>> paletteAnswer(std::string_view answers,
                                                                      std::size_t at) {
    std::size_t pos = at + osc4.size();
    int index = 0;
    std::size_t digits = 0;
    while (pos < answers.size() && answers[pos] >= '0' && answers[pos] <= '9' && digits < 3) {
        index = index * 10 + (answers[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0 || index > 15 || pos >= answers.size() || answers[pos] != ';')
        return std::nullopt;
    ++pos;
    // Up to the string's end: BEL or ESC backslash.
    const std::size_t end = answers.find_first_of("\a\033", pos);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view colour = answers.substr(pos, end - pos);
    if (!plainColour(colour)) return std::nullopt;
    return std::pair{static_cast<std::size_t>(index), colour};
}

}  // namespace

std::optional<TerminalPalette> parsePaletteAnswers(std::string_view answers) {
    TerminalPalette palette;
    std::array<bool, 16> seen{};
    for (std::size_t at = answers.find(osc4); at != std::string_view::npos;
         at = answers.find(osc4, at + 1)) {
        if (const auto answer = paletteAnswer(answers, at)) {
            palette[answer->first] = std::string(answer->second);
            seen[answer->first] = true;
        }
    }
    for (bool s : seen) {
        if (!s) return std::nullopt;
    }
    return palette;
}

std::string paletteQueries() {
    std::string bytes;
    for (int index = 0; index < 16; ++index) bytes += setColour(index, "?");
    return bytes + "\033[c";
}

bool paletteQueriesAnswered(std::string_view answers) {
    // CSI ? ... c
    for (std::size_t at = answers.find("\033[?"); at != std::string_view::npos;
         at = answers.find("\033[?", at + 1)) {
        std::size_t pos = at + 3;
        while (pos < answers.size() &&
               ((answers[pos] >= '0' && answers[pos] <= '9') || answers[pos] == ';')) {
            ++pos;
        }
        if (pos < answers.size() && answers[pos] == 'c') return true;
    }
    return false;
}

std::string pcPaletteBytes() {
    std::string bytes;
    for (int pc = 0; pc < 16; ++pc) {
        char colour[32];
        std::snprintf(colour, sizeof colour, "rgb:%02x/%02x/%02x", pcColours[pc].red,
                      pcColours[pc].green, pcColours[pc].blue);
        bytes += setColour(cursesColour(pc), colour);
    }
    return bytes;
}

std::string paletteRestoreBytes(const TerminalPalette& palette) {
    std::string bytes;
    for (int index = 0; index < 16; ++index) {
        bytes += setColour(index, palette[static_cast<std::size_t>(index)]);
    }
    return bytes;
}

std::string pcPaletteBytesByInitc(const char* initc) {
    if (initc == nullptr) return {};
    std::string bytes;
    for (int pc = 0; pc < 16; ++pc) {
        // terminfo's colour values run from 0 to 1000; rounded up, so that the terminal's
        // 0 to 255 come back exact.
        auto scaled = [](int value) { return (value * 1000 + 254) / 255; };
        const char* expanded =
            tiparm(initc, static_cast<int>(cursesColour(pc)), scaled(pcColours[pc].red),
                   scaled(pcColours[pc].green), scaled(pcColours[pc].blue));
        if (expanded == nullptr) return {};
        bytes += expanded;
    }
    return bytes;
}

}  // namespace tolmir
