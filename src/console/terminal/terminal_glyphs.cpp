// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_glyphs.h"

#include <array>
#include <initializer_list>

namespace tolmir {
namespace {

// ASCII stand-ins for 0-31 and 128-255: accented letters lose their accents, the rest
// become the nearest punctuation.
constexpr char controlAscii[] = " @@****.#o0mfdd*><|!PS-|^v><L-^v";
constexpr char highAscii[] =
    "CueaaaaceeeiiiAA"   // 128
    "EaAooouuyOUcLYPf"   // 144
    "aiounNao?--24!<>"   // 160
    "###|++++++|+++++"   // 176
    "++++-++++++++=++"   // 192
    "+++++++++++#####"   // 208
    "aBGpSsmtFTOd8fen"   // 224
    "=+><||/=o..vn2# ";  // 240

// The glyphs of the alternate character set, each with its ASCII stand-in and the codes it
// draws. The alternate set has single lines only: double lines share them.
struct LineGlyph {
    char ascii, acs;
    std::initializer_list<std::uint8_t> codes;
};

constexpr LineGlyph lineGlyphs[] = {
    {'|', 'x', {179, 186}},
    {'-', 'q', {196, 205}},
    {'+', 'u', {180, 181, 182, 185}},
    {'+', 't', {195, 198, 199, 204}},
    {'+', 'v', {193, 202, 207, 208}},
    {'+', 'w', {194, 203, 209, 210}},
    {'+', 'n', {197, 206, 215, 216}},
    {'+', 'k', {191, 183, 184, 187}},
    {'+', 'm', {192, 200, 211, 212}},
    {'+', 'j', {217, 188, 189, 190}},
    {'+', 'l', {218, 201, 213, 214}},
    {'#', 'h', {176}},
    {'#', 'a', {177, 178}},
    {'#', '0', {219, 220, 221, 222, 223, 254}},
    {'>', '+', {16, 26}},
    {'<', ',', {17, 27}},
    {'^', '-', {24, 30}},
    {'v', '.', {25, 31}},
    {'*', '`', {4}},
    {'.', '~', {7, 249, 250}},
    {'o', 'f', {248}},
    {'+', 'g', {241}},
    {'<', 'y', {243}},
    {'>', 'z', {242}},
    {'p', '{', {227}},
    {'L', '}', {156}},
};

// By code: an alternate-set glyph, or none (acs 0).
constexpr std::array<FallbackGlyph, 256> lineDrawingGlyphs = [] {
    std::array<FallbackGlyph, 256> byCode{};
    for (const LineGlyph& glyph : lineGlyphs)
        for (const std::uint8_t code : glyph.codes) byCode[code] = {glyph.ascii, glyph.acs};
    return byCode;
}();

}  // namespace

FallbackGlyph cp437Fallback(std::uint8_t code) {
    const FallbackGlyph glyph = lineDrawingGlyphs[code];
    if (glyph.acs != 0) return glyph;
    if (code >= 32 && code < 127) return {static_cast<char>(code), 0};
    if (code == 127) return {'^', 0};
    if (code < 32) return {controlAscii[code], 0};
    return {highAscii[code - 128], 0};
}

}  // namespace tolmir
