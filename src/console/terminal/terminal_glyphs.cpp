#include "console/terminal/terminal_glyphs.h"

#include <array>

namespace tolmir {
namespace {

constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// ASCII stand-ins for 0-31 and 128-255: accented letters lose their accents, the rest
// become the nearest punctuation.
constexpr char kControlAscii[] = " @@****.#o0mfdd*><|!PS-|^v><L-^v";
constexpr char kHighAscii[] =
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

int unicodeToCp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    for (int i = 0; i < 128; ++i) {
        if (kHighGlyphs[i] == ch) return 128 + i;
    }
    return -1;
}

FallbackGlyph cp437Fallback(std::uint8_t code) {
    FallbackGlyph glyph = lineDrawing(code);
    if (glyph.acs != 0) return glyph;
    if (code >= 32 && code < 127) return {static_cast<char>(code), 0};
    if (code == 127) return {'^', 0};
    if (code < 32) return {kControlAscii[code], 0};
    return {kHighAscii[code - 128], 0};
}

}  // namespace tolmir
