#include "pipeline/similar_names.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

#include "util/letter_case.h"

namespace tolmir {
namespace {

bool splitsWords(char c) {
    return c == ' ' || c == '-' || c == '\'';
}

// Where the name's own words start: after the longest beginning, up to a word boundary,
// that TOLMIR.PFX lists; 0 when none does or when nothing would be left after it.
std::size_t afterParticles(std::string_view name, const PrefixList& prefixes) {
    if (prefixes.empty()) return 0;
    for (std::size_t end = name.size(); end > 0; --end) {
        if (!splitsWords(name[end - 1])) continue;
        std::size_t rest = end;
        while (rest < name.size() && splitsWords(name[rest])) ++rest;
        if (rest == name.size()) continue;
        std::size_t trimmed = end;
        while (trimmed > 0 && splitsWords(name[trimmed - 1])) --trimmed;
        if (prefixes.find(name.substr(0, end)) || prefixes.find(name.substr(0, trimmed)))
            return rest;
    }
    return 0;
}

// Sets joined by shared codes.
class UnionFind {
  public:
    explicit UnionFind(std::size_t size) : parent_(size) {
        std::iota(parent_.begin(), parent_.end(), std::size_t{0});
    }
    std::size_t root(std::size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) {
        a = root(a);
        b = root(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

  private:
    std::vector<std::size_t> parent_;
};

struct CodedName {
    SimilarName name;
    std::vector<std::uint32_t> keys;
    bool root = false;
};

std::vector<CodedName> codedNames(const NameTable& table, phonetic::CodeKind kind,
                                  const PrefixList& prefixes) {
    std::vector<CodedName> coded(static_cast<std::size_t>(table.nameCount()) + 1);
    for (std::int32_t position = 1; position <= table.nameCount(); ++position) {
        NameEntry entry;
        table.get(position, &entry);
        CodedName& c = coded[static_cast<std::size_t>(position)];
        c.name.position = position;
        c.name.count = entry.usageCount;
        c.name.name = trimmedName(entry);
        c.root = isRootName(entry);
        if (c.root) continue;
        c.name.codes = nameCodes(c.name.name, kind, prefixes);
        for (const std::string& code : c.name.codes) c.keys.push_back(phonetic::codeKey(code));
    }
    return coded;
}

// Joins every listed position with the first listed position of each of its codes; the
// sets of two or more, each in list order.
std::vector<std::vector<std::int32_t>> codeGroups(const std::vector<CodedName>& coded,
                                                  const std::vector<std::int32_t>& members) {
    UnionFind sets(coded.size());
    std::unordered_map<std::uint32_t, std::int32_t> firstWithCode;
    firstWithCode.reserve(members.size() * 2);
    for (std::int32_t position : members)
        for (std::uint32_t key : coded[static_cast<std::size_t>(position)].keys) {
            auto [at, added] = firstWithCode.emplace(key, position);
            if (!added)
                sets.join(static_cast<std::size_t>(at->second), static_cast<std::size_t>(position));
        }
    std::unordered_map<std::size_t, std::size_t> groupOfRoot;
    std::vector<std::vector<std::int32_t>> groups;
    for (std::int32_t position : members) {
        if (coded[static_cast<std::size_t>(position)].keys.empty()) continue;
        const std::size_t root = sets.root(static_cast<std::size_t>(position));
        auto [at, added] = groupOfRoot.emplace(root, groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(position);
    }
    std::erase_if(groups, [](const auto& group) { return group.size() < 2; });
    return groups;
}

bool moreUsed(const SimilarName& a, const SimilarName& b) {
    return a.count != b.count ? a.count > b.count : a.position < b.position;
}

// The group of `positions`, their names moved out of `coded` unless `copy`.
SimilarGroup groupOfNames(std::vector<CodedName>& coded, const std::vector<std::int32_t>& positions,
                          bool spelledAlike, bool copy) {
    std::vector<std::int32_t> order = positions;
    std::sort(order.begin(), order.end(), [&coded](std::int32_t a, std::int32_t b) {
        return moreUsed(coded[static_cast<std::size_t>(a)].name,
                        coded[static_cast<std::size_t>(b)].name);
    });
    SimilarGroup group;
    group.spelledAlike = spelledAlike;
    group.names.reserve(order.size());
    for (std::int32_t position : order) {
        SimilarName& name = coded[static_cast<std::size_t>(position)].name;
        group.names.push_back(copy ? name : std::move(name));
    }
    return group;
}

// The sets of names equal without regard to case, each in list order, the sets in the
// order of their first names.
std::vector<std::vector<std::int32_t>> spelledAlike(const std::vector<CodedName>& coded) {
    struct Filed {
        std::uint64_t high = 0, low = 0;
        std::int32_t position = 0;
        auto operator<=>(const Filed&) const = default;
    };
    std::vector<Filed> filed;
    filed.reserve(coded.size());
    for (std::size_t i = 1; i < coded.size(); ++i) {
        if (coded[i].root) continue;
        const std::array<std::uint8_t, 16> name = paddedName(capitals(coded[i].name.name));
        Filed f;
        for (std::size_t k = 0; k < 8; ++k) f.high = f.high << 8 | name[k];
        for (std::size_t k = 8; k < 16; ++k) f.low = f.low << 8 | name[k];
        f.position = static_cast<std::int32_t>(i);
        filed.push_back(f);
    }
    std::sort(filed.begin(), filed.end());
    std::vector<std::vector<std::int32_t>> sets;
    for (std::size_t i = 0; i < filed.size(); ++i) {
        if (i == 0 || filed[i].high != filed[i - 1].high || filed[i].low != filed[i - 1].low)
            sets.emplace_back();
        sets.back().push_back(filed[i].position);
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

}  // namespace

std::vector<std::string> nameCodes(std::string_view name, phonetic::CodeKind kind,
                                   const PrefixList& prefixes) {
    std::vector<std::string_view> words;
    bool longWord = false;
    // A particle inside the name is no more part of the surname than one at its start; a
    // name of particles alone is coded as it stands.
    for (bool dropParticles : {true, false}) {
        for (std::size_t at = dropParticles ? afterParticles(name, prefixes) : 0;
             at < name.size();) {
            std::size_t end = at;
            while (end < name.size() && !splitsWords(name[end])) ++end;
            const std::string_view word = name.substr(at, end - at);
            if (!word.empty() && !(dropParticles && prefixes.find(word))) {
                words.push_back(word);
                longWord = longWord || phonetic::foldedLetters(word).size() > 1;
            }
            at = end + 1;
        }
        if (!words.empty()) break;
    }
    std::vector<std::string> codes;
    for (std::string_view word : words) {
        // An initial, or a letter left of a name cut at 16 characters, beside a whole word
        // would join the name to every name with a word of that letter.
        if (longWord && phonetic::foldedLetters(word).size() < 2) continue;
        for (std::string& code : phonetic::wordCodes(word, kind))
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(std::move(code));
    }
    return codes;
}

std::vector<SimilarGroup> similarGroups(const NameTable& table, phonetic::CodeKind kind,
                                        const PrefixList& prefixes) {
    std::vector<CodedName> coded = codedNames(table, kind, prefixes);
    std::vector<SimilarGroup> groups;
    std::vector<std::int32_t> representatives;
    for (const std::vector<std::int32_t>& same : spelledAlike(coded)) {
        if (same.size() == 1) {
            representatives.push_back(same.front());
            continue;
        }
        SimilarGroup group = groupOfNames(coded, same, true, true);
        representatives.push_back(group.names.front().position);
        groups.push_back(std::move(group));
    }
    std::sort(representatives.begin(), representatives.end());
    for (const std::vector<std::int32_t>& positions : codeGroups(coded, representatives))
        groups.push_back(groupOfNames(coded, positions, false, false));

    std::stable_sort(groups.begin(), groups.end(),
                     [](const SimilarGroup& a, const SimilarGroup& b) {
                         const SimilarName& x = a.names.front();
                         const SimilarName& y = b.names.front();
                         if (x.count != y.count || x.position != y.position) return moreUsed(x, y);
                         return a.spelledAlike && !b.spelledAlike;
                     });
    return groups;
}

SimilarSpellings::SimilarSpellings(const NameTable& table, phonetic::CodeKind kind,
                                   const PrefixList& prefixes)
    : kind_(kind) {
    const std::vector<CodedName> coded = codedNames(table, kind, prefixes);
    firstCode_.resize(coded.size());
    groupIndex_.assign(coded.size(), -1);
    std::vector<std::int32_t> all;
    all.reserve(coded.size());
    for (std::size_t i = 1; i < coded.size(); ++i) {
        if (!coded[i].name.codes.empty()) firstCode_[i] = coded[i].name.codes.front();
        all.push_back(static_cast<std::int32_t>(i));
    }
    groups_ = codeGroups(coded, all);
    groupsByCount_.reserve(groups_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        for (std::int32_t position : groups_[g])
            groupIndex_[static_cast<std::size_t>(position)] = static_cast<std::int32_t>(g);
        std::vector<std::int32_t> byCount = groups_[g];
        std::stable_sort(byCount.begin(), byCount.end(), [&coded](std::int32_t a, std::int32_t b) {
            return coded[static_cast<std::size_t>(a)].name.count >
                   coded[static_cast<std::size_t>(b)].name.count;
        });
        groupsByCount_.push_back(std::move(byCount));
    }
}

const std::vector<std::int32_t>& SimilarSpellings::groupByCount(std::int32_t position) const {
    static const std::vector<std::int32_t> none;
    if (position < 1 || static_cast<std::size_t>(position) >= groupIndex_.size()) return none;
    const std::int32_t g = groupIndex_[static_cast<std::size_t>(position)];
    return g < 0 ? none : groupsByCount_[static_cast<std::size_t>(g)];
}

const std::vector<std::int32_t>& SimilarSpellings::groupOf(std::int32_t position) const {
    static const std::vector<std::int32_t> none;
    if (position < 1 || static_cast<std::size_t>(position) >= groupIndex_.size()) return none;
    const std::int32_t g = groupIndex_[static_cast<std::size_t>(position)];
    return g < 0 ? none : groups_[static_cast<std::size_t>(g)];
}

std::int32_t SimilarSpellings::nextInGroup(std::int32_t position) const {
    const std::vector<std::int32_t>& group = groupOf(position);
    if (group.empty()) return 0;
    auto after = std::upper_bound(group.begin(), group.end(), position);
    return after == group.end() ? group.front() : *after;
}

std::string SimilarSpellings::codeLabel(std::int32_t position) const {
    if (position < 1 || static_cast<std::size_t>(position) >= firstCode_.size()) return "";
    const std::string& code = firstCode_[static_cast<std::size_t>(position)];
    return code.empty() ? "" : phonetic::codeLabel(kind_, code);
}

}  // namespace tolmir
