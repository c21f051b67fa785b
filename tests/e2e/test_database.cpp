// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_database.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tolmir::testing {
namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long headerCount(const std::string& file) {
    long count = 0;
    for (std::size_t i = 1; i < 11 && i < file.size(); ++i)
        if (file[i] >= '0' && file[i] <= '9') count = count * 10 + (file[i] - '0');
    return count;
}

bool readRecords(const std::string& path, std::size_t size, std::string* header,
                 std::vector<std::string>* records, std::string* error) {
    std::string bytes = readWhole(path);
    long count = headerCount(bytes);
    if (bytes.size() < size * static_cast<std::size_t>(count + 1)) {
        *error = path + " is shorter than its count " + std::to_string(count);
        return false;
    }
    *header = bytes.substr(0, size);
    records->clear();
    for (long r = 1; r <= count; ++r) records->push_back(bytes.substr(size * r, size));
    return true;
}

}  // namespace

const std::vector<std::size_t>& individualFieldOffsets() {
    static const std::vector<std::size_t> offsets = {
        0, 2, 4, 6, 8, 15, 17, 19, 21, 27, 29, 31, 33, 39, 41, 43, 45, 51, 53, 55, 57, 62, 67, 72};
    return offsets;
}

const std::vector<std::size_t>& marriageFieldOffsets() {
    static const std::vector<std::size_t> offsets = {10, 12, 14, 16, 21};
    return offsets;
}

std::uint16_t fieldAt(const std::string& record, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(record[offset]) |
                                      static_cast<unsigned char>(record[offset + 1]) << 8);
}

bool isMarkedD(const std::string& record, std::size_t markOffset) {
    return record[markOffset] == 'D';
}

std::string heldName(const std::string& stored) {
    std::string name = stored.substr(0, 16);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string folded(const std::string& name) {
    std::string text = heldName(name);
    for (char& c : text) c = upper(c);
    return text;
}

std::string sortKey(const std::string& name) {
    std::string key = name.substr(0, 16);
    key.resize(16, ' ');
    for (char& c : key) c = upper(c);
    return key;
}

std::string findFile(const std::string& directory, const std::string& plain) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name.size() != plain.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = upper(name[i]) == upper(plain[i]);
        if (same) return name;
    }
    return "";
}

bool readTestDatabase(const std::string& directory, TestDatabase* db, std::string* error) {
    *db = TestDatabase();
    std::string nameFile = findFile(directory, "NAME2.DAT");
    std::string indivFile = findFile(directory, "INDIV2.DAT");
    std::string marrFile = findFile(directory, "MARR2.DAT");
    if (nameFile.empty() || indivFile.empty() || marrFile.empty()) {
        *error = "a database file is missing in " + directory;
        return false;
    }
    std::vector<std::string> nameRecords;
    if (!readRecords(directory + nameFile, nameSize, &db->nameHeader, &nameRecords, error) ||
        !readRecords(directory + indivFile, individualSize, &db->individualHeader, &db->individuals,
                     error) ||
        !readRecords(directory + marrFile, marriageSize, &db->marriageHeader, &db->marriages,
                     error))
        return false;
    db->names.assign(1, "");
    db->left.assign(1, 0);
    db->right.assign(1, 0);
    for (const std::string& record : nameRecords) {
        std::string field = record.substr(2, 17);
        db->names.push_back(field.substr(0, field.find('\0')));
        db->left.push_back(fieldAt(record, 0));
        db->right.push_back(fieldAt(record, 19));
    }
    return true;
}

std::vector<long> usageCounts(const TestDatabase& db) {
    std::vector<long> counts(db.names.size(), 0);
    auto count = [&](const std::vector<std::string>& records,
                     const std::vector<std::size_t>& fields, std::size_t mark) {
        for (const std::string& record : records) {
            if (isMarkedD(record, mark)) continue;
            for (std::size_t offset : fields) {
                std::uint16_t v = fieldAt(record, offset);
                if (v != 0 && v < counts.size()) ++counts[v];
            }
        }
    };
    count(db.individuals, individualFieldOffsets(), individualMark);
    count(db.marriages, marriageFieldOffsets(), marriageMark);
    return counts;
}

std::vector<std::uint16_t> inOrderWalk(const TestDatabase& db, std::string* error) {
    std::vector<std::uint16_t> order;
    std::size_t n = db.names.size() - 1;
    if (n == 0) return order;
    std::vector<bool> seen(n + 1, false);
    // An explicit stack: a broken tree must not overflow the test's own stack.
    std::vector<std::uint16_t> stack;
    std::uint16_t node = 1;
    while (node != 0 || !stack.empty()) {
        while (node != 0) {
            if (node > n || seen[node]) {
                *error = "name " + std::to_string(node) +
                         (node > n ? " out of range" : " reached twice");
                return order;
            }
            seen[node] = true;
            stack.push_back(node);
            node = db.left[node];
        }
        node = stack.back();
        stack.pop_back();
        order.push_back(node);
        node = db.right[node];
    }
    return order;
}

}  // namespace tolmir::testing
