// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "util/standard_text.h"

namespace tolmir {

bool writeText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

void writeLine(std::FILE* stream, std::string_view line) {
    writeText(stream, std::string(line) + '\n');
}

}  // namespace tolmir
