// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reader of NAME2.DAT, INDIV2.DAT and MARR2.DAT written for the tests alone, from the
// file formats, so that what a test checks does not come from the code it checks.

#include <cstdint>
#include <string>
#include <vector>

namespace tolmir::testing {

struct TestDatabase {
    // Index = name number; entry 0 is empty. Names as stored: up to the first 0 byte.
    std::vector<std::string> names;
    std::vector<std::uint16_t> left, right;
    std::string nameHeader;
    std::vector<std::string> individuals, marriages;  // whole records, header excluded
    std::string individualHeader, marriageHeader;
};

// Reads the three files of `directory`, found without regard to case. On failure,
// *error says what did not fit and false is returned.
bool readTestDatabase(const std::string& directory, TestDatabase* db, std::string* error);

// 0-based offsets of the name fields and of the "D" mark.
const std::vector<std::size_t>& individualFieldOffsets();
const std::vector<std::size_t>& marriageFieldOffsets();
constexpr std::size_t individualSize = 92, marriageSize = 28, nameSize = 21;
constexpr std::size_t individualMark = 10, marriageMark = 27;

std::uint16_t fieldAt(const std::string& record, std::size_t offset);
bool isMarkedD(const std::string& record, std::size_t markOffset);

// The name as the system holds it: the first 16 characters, trailing blanks removed.
std::string heldName(const std::string& stored);
// The sort key: 16 characters blank padded, a to z made capital.
std::string sortKey(const std::string& name);
std::string folded(const std::string& name);  // heldName with a to z made capital

// Usage count per name number (0 to N) over the records not marked "D".
std::vector<long> usageCounts(const TestDatabase& db);

// The name numbers of an in-order walk from name 1; stops at a number visited twice or
// out of range and notes it in *error.
std::vector<std::uint16_t> inOrderWalk(const TestDatabase& db, std::string* error);

// The name of the directory's entry that equals `plain` without regard to case, or "".
std::string findFile(const std::string& directory, const std::string& plain);

}  // namespace tolmir::testing
