// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/prefix_list.h"

#include <algorithm>

#include "pipeline/text_file_lines.h"
#include "util/letter_case.h"

namespace tolmir {

PrefixList::PrefixList(std::vector<std::string> lines, CaseLetters letters)
    : lines_(std::move(lines)), letters_(letters) {
    // The first line that matches is the one used, so an earlier line keeps its place.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        firstByCapitals_.emplace(capitals(lines_[i], letters_), i);
        longest_ = std::max(longest_, lines_[i].size());
    }
}

Status PrefixList::read(const DataDirectory& data, PrefixList* list, CaseLetters letters) {
    std::vector<std::string> lines;
    bool found = false;
    Status s = readTextFileLines(data.fs(), data.pathOf(prefixListName), &lines, &found);
    if (!s) return s;
    *list = PrefixList(std::move(lines), letters);
    return Status::ok();
}

const std::string* PrefixList::find(std::string_view start) const {
    // Folding keeps the length: a start longer than every line equals none of them.
    if (start.size() > longest_) return nullptr;
    auto it = firstByCapitals_.find(capitals(start, letters_));
    return it == firstByCapitals_.end() ? nullptr : &lines_[it->second];
}

}  // namespace tolmir
