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

// Characters that would upset the terminal the message is shown in, or show as nothing:
// controls, marks that join the character before them, direction and width marks.
bool showable(char32_t ch) {
    return !(ch < 0xA0 || (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x200B && ch <= 0x200F) ||
             (ch >= 0x2028 && ch <= 0x202E) || (ch >= 0x2060 && ch <= 0x206F) || ch == 0xFEFF);
}

}  // namespace

Status parseEncoding(const std::string& text, TextEncoding* encoding) {
    if (text == "utf-8" || text == "utf8") {
        *encoding = TextEncoding::utf8;
    } else if (text == "cp437") {
        *encoding = TextEncoding::cp437;
    } else {
        return Status::invalid("--encoding takes utf-8 or cp437, not \"" + text + "\"");
    }
    return Status::ok();
}

std::string outwardText(std::string_view cp437, TextEncoding encoding) {
    if (encoding == TextEncoding::cp437) return std::string(cp437);
    return cp437TextToUtf8(cp437);
}

Status inwardText(std::string_view text, TextEncoding encoding, std::string* cp437) {
    if (encoding == TextEncoding::cp437) {
        cp437->assign(text);
        return Status::ok();
    }
    Utf8Fault fault;
    if (utf8ToCp437(text, cp437, &fault)) return Status::ok();
    const std::string column = std::to_string(fault.offset + 1);
    const std::string_view bytes = text.substr(fault.offset, fault.length);
    if (fault.kind == Utf8Fault::Kind::notUtf8) {
        return Status::invalid((fault.length == 1 ? "byte " : "bytes ") + hexBytes(bytes) +
                               " at byte " + column + " of the line " +
                               (fault.length == 1 ? "is" : "are") +
                               " not UTF-8 (for a code page 437 file give --encoding cp437)");
    }
    std::string message =
        "the character " +
        (showable(fault.character) ? std::string(bytes) + " (" + codePoint(fault.character) + ")"
                                   : codePoint(fault.character)) +
        " at byte " + column + " of the line is not in code page 437, in which the names are kept";
    // Text from some systems writes an accented letter as the letter and a mark after it.
    if (fault.character >= 0x0300 && fault.character <= 0x036F)
        message +=
            " (an accent written apart from its letter: write the letter with its accent "
            "as one character)";
    return Status::invalid(message);
}

}  // namespace tolmir::cli
