// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_glyphs.h"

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

FallbackGlyph lineDrawing(std::uint8_t code) {
    // The alternate set has single lines only: double lines share them.
    switch (code) {
        case 179:
        case 186:
            return {'|', 'x'};
        case 196:
        case 205:
            return {'-', 'q'};
        case 180:
        case 181:
        case 182:
        case 185:
            return {'+', 'u'};
        case 195:
        case 198:
        case 199:
        case 204:
            return {'+', 't'};
        case 193:
        case 202:
        case 207:
        case 208:
            return {'+', 'v'};
        case 194:
        case 203:
        case 209:
        case 210:
            return {'+', 'w'};
        case 197:
        case 206:
        case 215:
        case 216:
            return {'+', 'n'};
        case 191:
        case 183:
        case 184:
        case 187:
            return {'+', 'k'};
        case 192:
        case 200:
        case 211:
        case 212:
            return {'+', 'm'};
        case 217:
        case 188:
        case 189:
        case 190:
            return {'+', 'j'};
        case 218:
        case 201:
        case 213:
        case 214:
            return {'+', 'l'};
        case 176:
            return {'#', 'h'};
        case 177:
        case 178:
            return {'#', 'a'};
        case 219:
        case 220:
        case 221:
        case 222:
        case 223:
        case 254:
            return {'#', '0'};
        case 16:
        case 26:
            return {'>', '+'};
        case 17:
        case 27:
            return {'<', ','};
        case 24:
        case 30:
            return {'^', '-'};
        case 25:
        case 31:
            return {'v', '.'};
        case 4:
            return {'*', '`'};
        case 7:
        case 249:
        case 250:
            return {'.', '~'};
        case 248:
            return {'o', 'f'};
        case 241:
            return {'+', 'g'};
        case 243:
            return {'<', 'y'};
        case 242:
            return {'>', 'z'};
        case 227:
            return {'p', '{'};
        case 156:
            return {'L', '}'};
        default:
            return {};
    }
}

}  // namespace

FallbackGlyph cp437Fallback(std::uint8_t code) {
    FallbackGlyph glyph = lineDrawing(code);
    if (glyph.acs != 0) return glyph;
    if (code >= 32 && code < 127) return {static_cast<char>(code), 0};
    if (code == 127) return {'^', 0};
    if (code < 32) return {controlAscii[code], 0};
    return {highAscii[code - 128], 0};
}

}  // namespace tolmir
