// SPDX-License-Identifier: GPL-3.0-or-later
#include "name_tree.h"

#include <algorithm>
#include <cstddef>

namespace tolmir::gen {
namespace {

unsigned char keyByte(const std::string& name, std::size_t i) {
    unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    return c;
}

struct Range {
    std::size_t first;  // positions in the sorted list, first inclusive, last exclusive
    std::size_t last;
    std::uint16_t parent;
    bool isLeft;
};

// Links the sorted numbers as a balanced subtree under `parent`.
void linkBalanced(const std::vector<std::uint16_t>& sorted, std::uint16_t parent, bool isLeft,
                  NameLinks* links) {
    std::vector<Range> pending;
    if (!sorted.empty()) pending.push_back({0, sorted.size(), parent, isLeft});
    while (!pending.empty()) {
        Range r = pending.back();
        pending.pop_back();
        std::size_t middle = r.first + (r.last - r.first) / 2;
        std::uint16_t number = sorted[middle];
        (r.isLeft ? links->left : links->right)[r.parent] = number;
        if (r.first < middle) pending.push_back({r.first, middle, number, true});
        if (middle + 1 < r.last) pending.push_back({middle + 1, r.last, number, false});
    }
}

}  // namespace

int compareNames(const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < 16; ++i) {
        unsigned char x = keyByte(a, i);
        unsigned char y = keyByte(b, i);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

NameLinks buildNameTree(const std::vector<std::string>& names) {
    NameLinks links;
    links.left.assign(names.size(), 0);
    links.right.assign(names.size(), 0);
    if (names.size() < 2) return links;
    std::vector<std::uint16_t> before;
    std::vector<std::uint16_t> after;
    for (std::size_t k = 2; k < names.size(); ++k) {
        auto number = static_cast<std::uint16_t>(k);
        (compareNames(names[k], names[1]) < 0 ? before : after).push_back(number);
    }
    auto inOrder = [&names](std::uint16_t x, std::uint16_t y) {
        int c = compareNames(names[x], names[y]);
        return c != 0 ? c < 0 : x < y;
    };
    std::sort(before.begin(), before.end(), inOrder);
    std::sort(after.begin(), after.end(), inOrder);
    linkBalanced(before, 1, true, &links);
    linkBalanced(after, 1, false, &links);
    return links;
}

}  // namespace tolmir::gen
