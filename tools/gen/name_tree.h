// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Links for NAME2.DAT: a binary search tree in the name sort order, rooted at name number 1.

#include <cstdint>
#include <string>
#include <vector>

namespace tolmir::gen {

struct NameLinks {
    std::vector<std::uint16_t> left;  // indexed by name number; entry 0 unused
    std::vector<std::uint16_t> right;
};

// Sort order of the name file: the first 16 bytes padded with blanks, a to z read as
// A to Z, then unsigned byte by byte. Answers <0, 0 or >0.
int compareNames(const std::string& a, const std::string& b);

// names[k] is name number k (names[0] unused). Names that sort before name 1 go to its
// left, the others to its right, each side a balanced tree built without recursion;
// equal names keep their number order, so an in-order walk never decreases.
NameLinks buildNameTree(const std::vector<std::string>& names);

}  // namespace tolmir::gen
