// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/dictionary.h"

#include <cstring>
#include <memory>
#include <unordered_set>

#include "pipeline/text_file_lines.h"
#include "util/letter_case.h"

namespace tolmir {

std::size_t Dictionary::NameHash::operator()(const NameText& name) const {
    // The 16 bytes as two words, each multiplied by its own odd constant and the high
    // half of the sum folded in: two multiplications where a byte-wise hash has sixteen
    // in a row, for every name of the table.
    std::uint64_t a, b;
    std::memcpy(&a, name.data(), 8);
    std::memcpy(&b, name.data() + 8, 8);
    const std::uint64_t h = a * 0x9E3779B97F4A7C15u + b * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

NameText Dictionary::keyOf(const NameText& name) const {
    const std::array<std::uint8_t, 256>& capital = capitalTable(letters_);
    NameText key;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = capital[name[i]];
    return key;
}

Dictionary::Dictionary(const std::vector<std::string>& lines, CaseLetters letters)
    : letters_(letters) {
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        NameText spelling = paddedName(line);
        spellings_.insert_or_assign(keyOf(spelling), spelling);
    }
}

Status Dictionary::read(const DataDirectory& data, Dictionary* dictionary, CaseLetters letters) {
    std::vector<std::string> lines;
    bool found = false;
    Status s = readTextFileLines(data.fs(), data.pathOf(dictionaryName), &lines, &found);
    if (!s) return s;
    *dictionary = Dictionary(lines, letters);
    return Status::ok();
}

const NameText* Dictionary::spellingFor(const NameText& name) const {
    auto it = spellings_.find(keyOf(name));
    return it == spellings_.end() ? nullptr : &it->second;
}

// Respelling changes only case, so the first entry that matches a dictionary name
// stays the first for every later line of it: one pass over the table, remembering
// which names have had their first entry, gives what searching once per line gives.
void applyDictionary(const Dictionary& dictionary, NameTable& table) {
    if (dictionary.empty()) return;
    std::unordered_set<NameText, Dictionary::NameHash> respelled;
    table.updateEach(1, table.nameCount(), [&](std::int32_t, NameEntry& entry) {
        const NameText* spelling = dictionary.spellingFor(entry.name);
        if (spelling == nullptr) return false;
        if (!respelled.insert(dictionary.keyOf(entry.name)).second) return false;
        if (entry.name == *spelling) return false;
        entry.name = *spelling;
        return true;
    });
}

namespace {

std::string_view withoutTrailingBlanks(std::string_view spelling) {
    while (!spelling.empty() && spelling.back() == ' ') spelling.remove_suffix(1);
    return spelling;
}

Status appendSpellings(const DataDirectory& data, const std::vector<std::string_view>& lines,
                       std::string* knownPath) {
    FileAccess access;
    Status s = data.ownFileAccess(&access);
    if (!s) return s;
    const std::string path =
        knownPath != nullptr && !knownPath->empty() ? *knownPath : data.pathOf(dictionaryName);
    s = appendTextFileLines(data.fs(), path, lines, access);
    if (s && knownPath != nullptr) *knownPath = path;
    return s;
}

}  // namespace

Status appendToDictionary(const DataDirectory& data, std::string_view spelling,
                          std::string* knownPath) {
    return appendSpellings(data, {withoutTrailingBlanks(spelling)}, knownPath);
}

Status appendToDictionary(const DataDirectory& data, const std::vector<std::string>& spellings) {
    if (spellings.empty()) return Status::ok();
    std::vector<std::string_view> lines;
    lines.reserve(spellings.size());
    for (const std::string& spelling : spellings) lines.push_back(withoutTrailingBlanks(spelling));
    return appendSpellings(data, lines, nullptr);
}

}  // namespace tolmir
