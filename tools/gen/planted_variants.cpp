// SPDX-License-Identifier: GPL-3.0-or-later
#include "planted_variants.h"

#include <memory>

#include "block_writer.h"

namespace tolmir::gen {
namespace {

// Each group shares one Daitch-Mokotoff code and one Soundex code; the last group's
// names differ only in their capitals, and one name holds an accented letter (cp437 129).
const std::vector<std::vector<std::string>>& allGroups() {
    static const std::vector<std::vector<std::string>> groups = {
        {"Kwaltrenski", "Kwaltrensky", "Kwalltrenski"},
        {"Pfelzmauer", "Pfelsmauer", "Pfellzmauer"},
        {"Brzostkiewicz", "Brzostkiewitz", "Brzoztkiewicz"},
        {"Dzurbanek", "Dzurbaneck", "Dsurbanek"},
        {"Gr\x81ndlowitz", "Grundlowitz", "Grundlovitz"},
        {"Yablowski", "Yablowskie", "Yablowsky"},
        {"Wexlerdorf", "Wekslerdorf"},
        {"Zondheimer", "ZONDHEIMER", "zondheimer"},
    };
    return groups;
}

}  // namespace

std::vector<std::vector<std::string>> plantedGroups(long nameCount) {
    std::vector<std::vector<std::string>> groups;
    long room = nameCount - 1;  // the root name stays
    for (const auto& group : allGroups()) {
        if (static_cast<long>(group.size()) > room) break;
        room -= static_cast<long>(group.size());
        groups.push_back(group);
    }
    return groups;
}

void plantVariants(const std::vector<std::vector<std::string>>& groups,
                   std::vector<GeneratedName>* names) {
    std::size_t planted = 0;
    for (const auto& group : groups) planted += group.size();
    if (planted == 0) return;
    const std::size_t step = (names->size() - 2) / planted;
    std::size_t number = 2;
    for (const auto& group : groups)
        for (const std::string& name : group) {
            (*names)[number] = GeneratedName{name, name};
            number += step;
        }
}

Status writePlantedGroups(FileSystem& fs, const std::string& path,
                          const std::vector<std::vector<std::string>>& groups) {
    std::unique_ptr<BlockWriter> out;
    Status s = BlockWriter::create(fs, path, &out);
    if (!s) return s;
    for (const auto& group : groups) {
        std::string line;
        for (const std::string& name : group) line += (line.empty() ? "" : "\t") + name;
        if (s) s = out->write(line + "\n");
    }
    Status closed = out->close();
    return s ? closed : s;
}

}  // namespace tolmir::gen
