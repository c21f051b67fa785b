// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/cp437.h"

#include <climits>
#include <cwchar>

namespace tolmir {

namespace {

// Code page 437 as shown on a PC text screen: codes 1-31 and 127 are glyphs, not controls;
// 0 and 255 (a no-break space) show as blanks.
constexpr char32_t cp437Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x0020,
};

// The character that code `code` stands for in text.
char32_t textCharacter(std::uint8_t code) {
    if (code == 0) return 0;
    if (code == 255) return 0x00A0;
    return cp437Glyphs[code];
}

// The code of a character in text beyond ASCII, or -1.
int textCode(char32_t ch) {
    if (ch == 0x00A0) return 255;
    for (int code = 1; code < 255; ++code) {
        if (code == 32) code = 127;  // 32-126 are ASCII, taken as themselves
        if (cp437Glyphs[code] == ch) return code;
    }
    return -1;
}

// One character of UTF-8 at the start of `text`: its value and length, or length 0 with
// the number of bytes that cannot start or finish one. Overlong forms, surrogates and
// values beyond U+10FFFF are no UTF-8.
std::size_t decodeUtf8(std::string_view text, char32_t* ch, std::size_t* badLength) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    *badLength = 1;
    if (length == 0) return 0;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size() || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
            *badLength = i;
            return 0;
        }
        value = value << 6 | (static_cast<std::uint8_t>(text[i]) & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        *badLength = length;
        return 0;
    }
    *ch = value;
    return length;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t cp437ToUnicode(std::uint8_t code) {
    return cp437Glyphs[code];
}

std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) appendUtf8(out, cp437Glyphs[static_cast<std::uint8_t>(ch)]);
    return out;
}

int unicodeToCp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    const int code = textCode(ch);
    return code >= 128 ? code : -1;
}

std::string cp437TextToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) appendUtf8(out, textCharacter(static_cast<std::uint8_t>(ch)));
    return out;
}

bool utf8ToCp437(std::string_view text, std::string* out, Utf8Fault* fault) {
    out->clear();
    out->reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t ch = 0;
        std::size_t badLength = 0;
        const std::size_t length = decodeUtf8(text.substr(at), &ch, &badLength);
        if (length == 0) {
            *fault = {Utf8Fault::Kind::notUtf8, at, badLength, 0};
            return false;
        }
        const int code = ch < 0x80 ? static_cast<int>(ch) : textCode(ch);
        if (code < 0) {
            *fault = {Utf8Fault::Kind::noCode, at, length, ch};
            return false;
        }
        *out += static_cast<char>(code);
        at += length;
    }
    return true;
}

#if defined(_WIN32)
// The program's own text on Windows is UTF-8 whatever the C library's locale says: the
// arguments and paths are converted from the system's UTF-16 at the edge.
std::string localeToCp437(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t ch = 0;
        std::size_t badLength = 0;
        const std::size_t length = decodeUtf8(text.substr(at), &ch, &badLength);
        if (length == 0) {
            out += '?';
            at += badLength;
            continue;
        }
        const int code = unicodeToCp437(ch);
        out += code >= 0 ? static_cast<char>(code) : '?';
        at += length;
    }
    return out;
}

std::string cp437ToLocale(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto code = static_cast<std::uint8_t>(ch);
        appendUtf8(out, code < 32 ? U' ' : cp437Glyphs[code]);
    }
    return out;
}
#else
std::string localeToCp437(std::string_view text) {
    std::string out;
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            out += '?';
            state = std::mbstate_t{};
            ++at;
            continue;
        }
        const int code = unicodeToCp437(static_cast<char32_t>(wide));
        out += code >= 0 ? static_cast<char>(code) : '?';
        at += used == 0 ? 1 : used;
    }
    return out;
}

std::string cp437ToLocale(std::string_view text) {
    std::string out;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (char ch : text) {
        const auto code = static_cast<std::uint8_t>(ch);
        // Typed text holds no control codes; a blank stands for any that slipped in.
        const wchar_t wide = code < 32 ? L' ' : static_cast<wchar_t>(cp437Glyphs[code]);
        const std::size_t length = std::wcrtomb(bytes, wide, &state);
        if (length == static_cast<std::size_t>(-1)) {
            out += '?';
            state = std::mbstate_t{};
        } else {
            out.append(bytes, length);
        }
    }
    return out;
}
#endif

}  // namespace tolmir
