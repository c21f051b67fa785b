// SPDX-License-Identifier: GPL-3.0-or-later
#include "listed_names.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolmir::testing {

std::vector<ListLine> parseList(const std::string& text) {
    std::vector<ListLine> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ListLine l;
        std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
        EXPECT_NE(b, std::string::npos) << line;
        if (b == std::string::npos) continue;
        l.position = std::stol(line.substr(0, a));
        l.count = std::stol(line.substr(a + 1, b - a - 1));
        l.name = line.substr(b + 1);
        lines.push_back(l);
    }
    return lines;
}

}  // namespace tolmir::testing
