#include "cli/name_index.h"

#include <algorithm>

#include "util/letter_case.h"

namespace tolmir::cli {

NameIndex::Key NameIndex::keyOf(const Key& name) const {
    Key key = name;
    for (std::uint8_t& c : key)
        c = static_cast<std::uint8_t>(capitalOf(static_cast<char>(c), letters_));
    return key;
}

// The key is folded already (keyOf, with the run's letters): it is only packed here.
NameIndex::Filed NameIndex::filed(const Key& key, std::int32_t position) {
    Filed f;
    for (std::size_t i = 0; i < 8; ++i) f.high = f.high << 8 | key[i];
    for (std::size_t i = 8; i < 16; ++i) f.low = f.low << 8 | key[i];
    f.position = position;
    return f;
}

NameIndex::NameIndex(const NameTable& table, CaseLetters letters) : letters_(letters) {
    auto count = static_cast<std::size_t>(table.nameCount());
    keys_.resize(count + 1);
    moved_.assign(count + 1, false);
    filedAtStart_.reserve(count);
    for (std::int32_t position = 1; position <= table.nameCount(); ++position) {
        NameEntry entry;
        table.get(position, &entry);
        Key key = keyOf(entry.name);
        keys_[static_cast<std::size_t>(position)] = key;
        filedAtStart_.push_back(filed(key, position));
    }
    std::sort(filedAtStart_.begin(), filedAtStart_.end());
}

std::int32_t NameIndex::find(std::string_view name) const {
    return find(paddedName(name));
}

std::int32_t NameIndex::find(const Key& name) const {
    Key key = keyOf(name);
    std::int32_t first = 0;
    const Filed wanted = filed(key, 0);
    auto at = std::lower_bound(filedAtStart_.begin(), filedAtStart_.end(), wanted);
    for (; at != filedAtStart_.end() && at->high == wanted.high && at->low == wanted.low; ++at) {
        if (!moved_[static_cast<std::size_t>(at->position)]) {
            first = at->position;
            break;
        }
    }
    auto extra = respelled_.find(key);
    if (extra != respelled_.end() && !extra->second.empty()) {
        std::int32_t other = *extra->second.begin();
        if (first == 0 || other < first) first = other;
    }
    return first;
}

void NameIndex::refresh(const NameTable& table, std::int32_t position) {
    NameEntry entry;
    table.get(position, &entry);
    Key key = keyOf(entry.name);
    auto p = static_cast<std::size_t>(position);
    if (keys_[p] == key) return;
    if (moved_[p]) respelled_[keys_[p]].erase(position);
    moved_[p] = true;
    respelled_[key].insert(position);
    keys_[p] = key;
}

}  // namespace tolmir::cli
