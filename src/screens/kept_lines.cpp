// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/kept_lines.h"

#if !defined(_WIN32)
#include <langinfo.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/platform.h"
#include "util/standard_text.h"

namespace tolmir {
namespace {

std::vector<std::string>& kept() {
    static std::vector<std::string> lines;
    return lines;
}

// The printed forms of the kept lines that have one, by line; empty for the others.
std::vector<std::string>& printedForms() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

void writeKeptLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        writeAtCursor(line, true);
        keepLine(line);
    }
}

void writeKeptLocaleLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::string cells = localeToCp437(line);
        writeAtCursor(cells, true);
        keepLine(cells, line);
    }
}

void keepLocaleLine(const std::string& line) {
    keepLine(localeToCp437(line), line);
}

void keepLine(std::string line, std::string printed) {
    kept().push_back(std::move(line));
    printedForms().push_back(std::move(printed));
}

void forgetKeptLines() {
    kept().clear();
    printedForms().clear();
}

const std::vector<std::string>& keptLines() {
    return kept();
}

std::vector<std::string> printedKeptLines() {
#if defined(_WIN32)
    const bool utf8 = true;  // the finishing text reaches the console as UTF-8 there
#else
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
#endif
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kept().size(); ++i) {
        const std::string& printed = printedForms()[i];
        if (!printed.empty()) {
            lines.push_back(printed);
        } else {
            lines.push_back(utf8 ? cp437ToUtf8(kept()[i]) : kept()[i]);
        }
    }
    return lines;
}

std::vector<std::string> wrapText(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(line);
            line.clear();
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

void endProgramFatally(const std::string& message) {
    if (ConsoleBackend* backend = platform().backend) backend->giveBack();
    for (const std::string& line : printedKeptLines()) writeLine(stderr, line);
    writeLine(stderr, message);
    std::exit(1);
}

}  // namespace tolmir
