// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/distinct_pairs.h"

#include <vector>

#include "pipeline/text_file_lines.h"

namespace tolmir {
namespace {

std::string_view trimmed(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

}  // namespace

std::pair<std::string, std::string> DistinctPairs::keyOf(std::string_view a,
                                                         std::string_view b) const {
    std::string x = capitals(trimmed(a), letters_), y = capitals(trimmed(b), letters_);
    if (y < x) std::swap(x, y);
    return {std::move(x), std::move(y)};
}

void DistinctPairs::add(std::string_view a, std::string_view b) {
    pairs_.insert(keyOf(a, b));
}

bool DistinctPairs::keepsApart(std::string_view a, std::string_view b) const {
    return !pairs_.empty() && pairs_.count(keyOf(a, b)) > 0;
}

Status readDistinctPairs(const DataDirectory& data, CaseLetters letters, DistinctPairs* pairs) {
    *pairs = DistinctPairs(letters);
    const std::string path = data.pathOf(distinctListName);
    std::vector<std::string> lines;
    bool found = false;
    if (Status s = readTextFileLines(data.fs(), path, &lines, &found); !s) return s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (line.compare(0, first, "distinct") != 0 || second == std::string::npos ||
            second == first + 1 || second + 1 == line.size() ||
            line.find('\t', second + 1) != std::string::npos)
            return Status::badData(path + " line " + std::to_string(i + 1) +
                                   ": not \"distinct<TAB>NAME<TAB>NAME\"");
        pairs->add(std::string_view(line).substr(first + 1, second - first - 1),
                   std::string_view(line).substr(second + 1));
    }
    return Status::ok();
}

std::string distinctLine(std::string_view a, std::string_view b) {
    return "distinct\t" + std::string(trimmed(a)) + "\t" + std::string(trimmed(b));
}

Status appendDistinctPair(const DataDirectory& data, std::string_view a, std::string_view b) {
    FileAccess access;
    Status s = data.ownFileAccess(&access);
    return s ? appendTextFileLine(data.fs(), data.pathOf(distinctListName), distinctLine(a, b),
                                  access)
             : s;
}

}  // namespace tolmir
