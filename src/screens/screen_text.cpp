#include "screens/screen_text.h"

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/platform.h"

namespace tolmir {
namespace {

std::vector<std::string>& kept() {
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

void keepLine(std::string line) {
    kept().push_back(std::move(line));
}

void forgetKeptLines() {
    kept().clear();
}

const std::vector<std::string>& keptLines() {
    return kept();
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
    for (const std::string& line : kept()) std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace tolmir
