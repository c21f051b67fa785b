// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of `tolmir --list`: list position, usage count and name, separated by tabs.

#include <string>
#include <vector>

namespace tolmir::testing {

struct ListLine {
    long position = 0, count = 0;
    std::string name;
};

// A line without two tabs is a test failure and is left out.
std::vector<ListLine> parseList(const std::string& text);

}  // namespace tolmir::testing
