#include "screens/screen_text.h"

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/terminal_session.h"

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

void endProgramFatally(const std::string& message) {
    stopTerminalSession();
    for (const std::string& line : kept()) std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace tolmir
