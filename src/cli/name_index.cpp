#include "cli/name_index.h"

namespace tolmir::cli {

std::string NameIndex::keyOf(const std::array<std::uint8_t, 16>& name) {
    std::string key(name.begin(), name.end());
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

NameIndex::NameIndex(const NameTable& table) {
    for (std::int32_t position = 1; position <= table.nameCount(); ++position) {
        NameEntry entry;
        table.get(position, &entry);
        std::string key = keyOf(entry.name);
        positions_[key].insert(position);
        keys_[position] = std::move(key);
    }
}

std::int32_t NameIndex::find(std::string_view name) const {
    auto found = positions_.find(keyOf(paddedName(name)));
    if (found == positions_.end() || found->second.empty()) return 0;
    return *found->second.begin();
}

void NameIndex::refresh(const NameTable& table, std::int32_t position) {
    NameEntry entry;
    table.get(position, &entry);
    std::string key = keyOf(entry.name);
    std::string& filed = keys_[position];
    if (filed == key) return;
    positions_[filed].erase(position);
    positions_[key].insert(position);
    filed = std::move(key);
}

}  // namespace tolmir::cli
