// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/name_index.h"

#include <algorithm>

#include "util/letter_case.h"

namespace tolmir::cli {

NameIndex::Key NameIndex::keyOf(const Key& name) const {
    Key key;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = capital_[name[i]];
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

// A name whose bytes all fold as the table's sort folds them (a to z onto A to Z; the
// index folds the same letters the other way, and with accents more) keeps the place
// among such names that the sort by name gave it.
bool NameIndex::foldsAsTheTableSorts(const Key& name) const {
    bool alike = true;
    for (std::uint8_t c : name) alike = alike && foldsAlike_[c];
    return alike;
}

NameIndex::NameIndex(const NameTable& table, CaseLetters letters) : letters_(letters) {
    capital_ = capitalTable(letters_);
    for (std::size_t b = 0; b < capital_.size(); ++b) {
        const auto c = static_cast<std::uint8_t>(b);
        // Between the capitals and the small letters, or an accented letter that folds.
        foldsAlike_[b] = !(c >= 0x5B && c <= 0x60) && !(c >= 0x80 && capital_[b] != c);
    }
    auto count = static_cast<std::size_t>(table.nameCount());
    keys_.resize(count + 1);
    moved_.assign(count + 1, false);
    // The table is mostly alphabetised when an index is made: the names that fold alike
    // are then in order but for the order of equal ones, and need only those runs
    // sorted; the others are sorted apart and the two merged. Should the table be in no
    // such order, the first part is sorted whole. No two entries are equal (their
    // positions differ), so every way gives the one order.
    std::vector<Filed>& inOrder = filedAtStart_;
    std::vector<Filed> apart;
    inOrder.reserve(count);
    table.readEach(1, table.nameCount(), [&](std::int32_t position, const NameEntry& entry) {
        Key key = keyOf(entry.name);
        keys_[static_cast<std::size_t>(position)] = key;
        (foldsAsTheTableSorts(entry.name) ? inOrder : apart).push_back(filed(key, position));
    });
    for (auto run = inOrder.begin(); run != inOrder.end();) {
        auto end = run + 1;
        while (end != inOrder.end() && end->high == run->high && end->low == run->low) ++end;
        if (end - run > 1) std::sort(run, end);
        run = end;
    }
    if (!std::is_sorted(inOrder.begin(), inOrder.end())) std::sort(inOrder.begin(), inOrder.end());
    if (apart.empty()) return;
    std::sort(apart.begin(), apart.end());
    // Merged from the back, in the room the first part leaves at its end.
    std::size_t i = inOrder.size();
    std::size_t j = apart.size();
    inOrder.resize(i + j);
    for (std::size_t k = i + j; j > 0;) {
        if (i > 0 && apart[j - 1] < inOrder[i - 1]) {
            inOrder[--k] = inOrder[--i];
        } else {
            inOrder[--k] = apart[--j];
        }
    }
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
