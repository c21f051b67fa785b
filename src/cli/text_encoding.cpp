// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/text_encoding.h"

#include <cstdint>
#include <cstdio>

#include "console/cp437.h"

namespace tolmir::cli {
namespace {

std::string hexBytes(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s0x%02X", out.empty() ? "" : " ",
                      static_cast<unsigned>(static_cast<std::uint8_t>(c)));
        out += hex;
    }
    return out;
}

std::string codePoint(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
    return text;
}

// Windows-1252 at 0x80-0x9F (0 where it has no character); elsewhere it is ISO-8859-1,
// whose codes are those of Unicode.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t windows1252Character(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : byte;
}

bool isControlCode(std::uint8_t code) {
    return code < 32 || code == 127;
}

// Characters that would upset the terminal the message is shown in, or show as nothing:
// controls, marks that join the character before them, direction and width marks.
bool showable(char32_t ch) {
    return !(ch < 0xA0 || (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x200B && ch <= 0x200F) ||
             (ch >= 0x2028 && ch <= 0x202E) || (ch >= 0x2060 && ch <= 0x206F) || ch == 0xFEFF);
}

std::string characterNamed(std::string_view utf8, char32_t ch) {
    return showable(ch) ? std::string(utf8) + " (" + codePoint(ch) + ")" : codePoint(ch);
}

// Letters of the two single-byte code pages a file that is not UTF-8 is likely in: the
// accented letters (and the apostrophe of Windows-1252, as in O'Brien).
bool windows1252Letter(std::uint8_t b) {
    switch (b) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x92:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
            return true;
        default:
            return b >= 0xC0 && b != 0xD7 && b != 0xF7;
    }
}

bool cp437Letter(std::uint8_t b) {
    return (b >= 0x80 && b <= 0x9A) || (b >= 0xA0 && b <= 0xA5) || b == 0xE1;
}

// Which encoding fits the bytes beyond ASCII of text that is not UTF-8, as advice.
std::string encodingAdvice(std::string_view text) {
    bool all1252 = true, all437 = true;
    for (char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80) continue;
        all1252 = all1252 && windows1252Letter(b);
        all437 = all437 && cp437Letter(b);
    }
    if (all1252 && all437)
        return "for a file saved by a Windows editor give --encoding windows-1252, for code "
               "page 437 text --encoding cp437";
    if (all1252) return "for a file saved by a Windows editor give --encoding windows-1252";
    if (all437) return "for a code page 437 file give --encoding cp437";
    return "save the file as UTF-8";
}

// A character that became a control code, which no name may hold.
Status controlRefusal(const std::string& character, std::size_t column, std::uint8_t code) {
    std::string message = character + " at byte " + std::to_string(column) +
                          " of the line becomes the control code " +
                          hexBytes({reinterpret_cast<const char*>(&code), 1}) +
                          ", which a name cannot hold";
    if (code == 0) message += " (a file in UTF-16 is read as such only with its byte-order mark)";
    return Status::invalid(message);
}

// Windows-1252 text as code page 437, byte by byte.
Status fromWindows1252(std::string_view text, std::string* cp437, std::size_t column) {
    cp437->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        const char32_t ch = windows1252Character(byte);
        const std::string at = " at byte " + std::to_string(column + i + 1) + " of the line";
        if (ch == 0 && byte != 0)
            return Status::invalid("byte " + hexBytes(text.substr(i, 1)) + at +
                                   " is no character of Windows-1252");
        std::string utf8;
        appendUtf8(utf8, ch);
        std::string code;
        Utf8Fault fault;
        if (!utf8ToCp437(utf8, &code, &fault))
            return Status::invalid("the character " + characterNamed(utf8, ch) + at +
                                   " is not in code page 437, in which the names are kept");
        *cp437 += code;
    }
    return Status::ok();
}

Status fromUtf8(std::string_view text, std::string* cp437, std::size_t offset) {
    Utf8Fault fault;
    if (utf8ToCp437(text, cp437, &fault)) return Status::ok();
    const std::string column = std::to_string(offset + fault.offset + 1);
    const std::string_view bytes = text.substr(fault.offset, fault.length);
    if (fault.kind == Utf8Fault::Kind::notUtf8) {
        return Status::invalid((fault.length == 1 ? "byte " : "bytes ") + hexBytes(bytes) +
                               " at byte " + column + " of the line " +
                               (fault.length == 1 ? "is" : "are") + " not UTF-8 (" +
                               encodingAdvice(text) + ")");
    }
    std::string message = "the character " + characterNamed(bytes, fault.character) + " at byte " +
                          column +
                          " of the line is not in code page 437, in which the names are kept";
    // Text from some systems writes an accented letter as the letter and a mark after it.
    if (fault.character >= 0x0300 && fault.character <= 0x036F)
        message +=
            " (an accent written apart from its letter: write the letter with its accent "
            "as one character)";
    return Status::invalid(message);
}

// The length of the UTF-8 character that starts with `lead`, in text known to be UTF-8.
std::size_t utf8Length(std::uint8_t lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The first character of `text` that became a control code in `cp437` (its conversion,
// one code per character), refused; ok when there is none.
Status refuseControls(std::string_view text, std::string_view cp437, TextEncoding encoding,
                      std::size_t column) {
    std::size_t at = 0;
    for (char c : cp437) {
        const auto code = static_cast<std::uint8_t>(c);
        const std::size_t length =
            encoding == TextEncoding::utf8 ? utf8Length(static_cast<std::uint8_t>(text[at])) : 1;
        if (isControlCode(code)) {
            const std::string_view written = text.substr(at, length);
            std::string character;
            if (encoding == TextEncoding::utf8) {
                char32_t ch = cp437ToUnicode(code);
                if (length == 1) ch = code;  // ASCII's own control code
                character = "the character " + characterNamed(written, ch);
            } else {
                character = "byte " + hexBytes(written);
            }
            return controlRefusal(character, column + at + 1, code);
        }
        at += length;
    }
    return Status::ok();
}

}  // namespace

Status parseEncoding(const std::string& text, TextEncoding* encoding) {
    if (text == "utf-8" || text == "utf8") {
        *encoding = TextEncoding::utf8;
    } else if (text == "cp437") {
        *encoding = TextEncoding::cp437;
    } else if (text == "windows-1252" || text == "cp1252" || text == "latin-1" ||
               text == "iso-8859-1") {
        *encoding = TextEncoding::windows1252;
    } else {
        return Status::invalid("--encoding takes utf-8, windows-1252 or cp437, not \"" + text +
                               "\"");
    }
    return Status::ok();
}

std::string outwardText(std::string_view cp437, TextEncoding encoding) {
    if (encoding == TextEncoding::cp437) return std::string(cp437);
    return cp437TextToUtf8(cp437);
}

std::string shownInput(std::string_view cp437, TextEncoding encoding) {
    constexpr std::size_t shown = 40;
    std::string out;
    for (std::size_t i = 0; i < cp437.size() && i < shown; ++i) {
        const auto code = static_cast<std::uint8_t>(cp437[i]);
        if (isControlCode(code)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(code));
            out += hex;
        } else {
            out += outwardText(cp437.substr(i, 1), encoding);
        }
    }
    if (cp437.size() > shown) out += "...";
    return out;
}

Status inwardText(std::string_view text, TextEncoding encoding, std::string* cp437,
                  std::size_t column) {
    Status s;
    if (encoding == TextEncoding::cp437) {
        cp437->assign(text);
    } else if (encoding == TextEncoding::windows1252) {
        s = fromWindows1252(text, cp437, column);
    } else {
        s = fromUtf8(text, cp437, column);
    }
    return s ? refuseControls(text, *cp437, encoding, column) : s;
}

}  // namespace tolmir::cli
