// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/similar_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "phonetic/likeness.h"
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

struct CodedName {
    SimilarName name;
    std::vector<WordCode> codes;
    std::size_t words = 0;  // distinct words among the codes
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
        c.codes = nameWordCodes(c.name.name, kind, prefixes);
        c.name.surnameAt = static_cast<std::uint8_t>(afterParticles(c.name.name, prefixes));
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            bool seen = false;
            for (std::size_t k = 0; k < i && !seen; ++k)
                seen = c.codes[k].word.data() == c.codes[i].word.data();
            c.words += !seen;
        }
        c.name.words = static_cast<std::uint8_t>(std::min<std::size_t>(c.words, 255));
    }
    return coded;
}

bool moreUsed(const SimilarName& a, const SimilarName& b) {
    return a.count != b.count ? a.count > b.count : a.position < b.position;
}

// The head first, the others by their likeness to it, then by use.
void rankByLikeness(std::vector<SimilarName>& names) {
    auto head = std::min_element(names.begin(), names.end(), moreUsed);
    std::iter_swap(names.begin(), head);
    for (std::size_t i = 1; i < names.size(); ++i)
        names[i].likeness = nameLikeness(names[i], names[0]);
    names[0].likeness = 1.0;
    std::sort(names.begin() + 1, names.end(), [](const SimilarName& a, const SimilarName& b) {
        return a.likeness != b.likeness ? a.likeness > b.likeness : moreUsed(a, b);
    });
}

// The sets of names equal as the spelling rules compare names, each in list order, the
// sets in the order of their first names.
std::vector<std::vector<std::int32_t>> spelledAlike(const std::vector<CodedName>& coded,
                                                    CaseLetters letters) {
    struct Filed {
        std::uint64_t high = 0, low = 0;
        std::int32_t position = 0;
        // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted <=> compares with 0
        auto operator<=>(const Filed&) const = default;
    };
    std::vector<Filed> filed;
    filed.reserve(coded.size());
    for (std::size_t i = 1; i < coded.size(); ++i) {
        if (coded[i].root) continue;
        const std::array<std::uint8_t, 16> name = paddedName(capitals(coded[i].name.name, letters));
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

double nameLikeness(const SimilarName& a, const SimilarName& b) {
    return phonetic::likeness(std::string_view(a.name).substr(a.surnameAt),
                              std::string_view(b.name).substr(b.surnameAt));
}

std::vector<WordCode> nameWordCodes(std::string_view name, phonetic::CodeKind kind,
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
    std::vector<WordCode> codes;
    for (std::string_view word : words) {
        // An initial, or a letter left of a name cut at 16 characters, beside a whole word
        // would join the name to every name with a word of that letter.
        if (longWord && phonetic::foldedLetters(word).size() < 2) continue;
        for (std::string& code : phonetic::wordCodes(word, kind))
            if (std::none_of(codes.begin(), codes.end(),
                             [&code](const WordCode& c) { return c.code == code; }))
                codes.push_back(WordCode{std::move(code), word});
    }
    return codes;
}

std::vector<std::string> nameCodes(std::string_view name, phonetic::CodeKind kind,
                                   const PrefixList& prefixes) {
    std::vector<std::string> codes;
    for (WordCode& c : nameWordCodes(name, kind, prefixes)) codes.push_back(std::move(c.code));
    return codes;
}

std::vector<SimilarGroup> similarGroups(const NameTable& table, phonetic::CodeKind kind,
                                        const PrefixList& prefixes, CaseLetters letters) {
    const std::vector<CodedName> coded = codedNames(table, kind, prefixes);
    std::vector<SimilarGroup> groups;
    std::vector<std::int32_t> representatives;
    for (const std::vector<std::int32_t>& same : spelledAlike(coded, letters)) {
        if (same.size() == 1) {
            representatives.push_back(same.front());
            continue;
        }
        SimilarGroup group;
        group.spelledAlike = true;
        for (std::int32_t position : same)
            group.names.push_back(coded[static_cast<std::size_t>(position)].name);
        rankByLikeness(group.names);
        representatives.push_back(group.names.front().position);
        groups.push_back(std::move(group));
    }
    // Every code of every representative, filed by code: the runs of one code are the groups.
    struct Filed {
        std::uint32_t key;
        std::int32_t position;
        std::uint16_t code;  // which of the name's codes
        // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted <=> compares with 0
        auto operator<=>(const Filed&) const = default;
    };
    std::vector<Filed> filed;
    filed.reserve(representatives.size() * 2);
    for (std::int32_t position : representatives) {
        const CodedName& c = coded[static_cast<std::size_t>(position)];
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            filed.push_back(
                Filed{phonetic::codeKey(c.codes[i].code), position, static_cast<std::uint16_t>(i)});
    }
    std::sort(filed.begin(), filed.end());
    for (std::size_t from = 0; from < filed.size();) {
        std::size_t to = from + 1;
        while (to < filed.size() && filed[to].key == filed[from].key) ++to;
        if (to - from >= 2) {
            SimilarGroup group;
            for (std::size_t i = from; i < to; ++i) {
                const CodedName& c = coded[static_cast<std::size_t>(filed[i].position)];
                const WordCode& code = c.codes[filed[i].code];
                if (group.code.empty()) group.code = code.code;
                group.names.push_back(c.name);
                if (c.words > 1) group.names.back().word = std::string(code.word);
            }
            rankByLikeness(group.names);
            groups.push_back(std::move(group));
        }
        from = to;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SimilarGroup& a, const SimilarGroup& b) {
                         const SimilarName& x = a.names.front();
                         const SimilarName& y = b.names.front();
                         if (x.count != y.count || x.position != y.position) return moreUsed(x, y);
                         if (a.spelledAlike != b.spelledAlike) return a.spelledAlike;
                         return a.code < b.code;
                     });
    return groups;
}

SimilarSpellings::SimilarSpellings(const NameTable& table, phonetic::CodeKind kind,
                                   const PrefixList& prefixes, const DistinctPairs& distinct)
    : kind_(kind), distinct_(distinct) {
    const std::vector<CodedName> coded = codedNames(table, kind, prefixes);
    coded_.resize(coded.size());
    for (std::size_t i = 1; i < coded.size(); ++i) {
        Coded& c = coded_[i];
        c.name = coded[i].name.name.substr(coded[i].name.surnameAt);
        c.whole = coded[i].name.name;
        c.count = coded[i].name.count;
        for (const WordCode& code : coded[i].codes) {
            c.keys.push_back(phonetic::codeKey(code.code));
            filed_.emplace_back(c.keys.back(), static_cast<std::int32_t>(i));
        }
        if (!coded[i].codes.empty()) c.firstCode = coded[i].codes.front().code;
    }
    std::sort(filed_.begin(), filed_.end());
}

void SimilarSpellings::make(std::int32_t position) const {
    if (madeFor_ == position) return;
    madeFor_ = position;
    group_.clear();
    ranked_.clear();
    if (position < 1 || static_cast<std::size_t>(position) >= coded_.size()) return;
    for (std::uint32_t key : coded_[static_cast<std::size_t>(position)].keys) {
        auto at = std::lower_bound(filed_.begin(), filed_.end(), std::make_pair(key, 0));
        for (; at != filed_.end() && at->first == key; ++at) group_.push_back(at->second);
    }
    std::sort(group_.begin(), group_.end());
    group_.erase(std::unique(group_.begin(), group_.end()), group_.end());
    const std::string& whole = coded_[static_cast<std::size_t>(position)].whole;
    std::erase_if(group_, [this, position, &whole](std::int32_t other) {
        return other != position &&
               distinct_.keepsApart(whole, coded_[static_cast<std::size_t>(other)].whole);
    });
    if (group_.size() < 2) {
        group_.clear();
        return;
    }
    struct Ranked {
        double likeness;
        std::int32_t count, position;
    };
    std::vector<Ranked> others;
    const std::string& name = coded_[static_cast<std::size_t>(position)].name;
    for (std::int32_t other : group_) {
        if (other == position) continue;
        const Coded& c = coded_[static_cast<std::size_t>(other)];
        others.push_back(Ranked{phonetic::likeness(c.name, name), c.count, other});
    }
    std::sort(others.begin(), others.end(), [](const Ranked& a, const Ranked& b) {
        if (a.likeness != b.likeness) return a.likeness > b.likeness;
        return a.count != b.count ? a.count > b.count : a.position < b.position;
    });
    for (const Ranked& r : others) ranked_.push_back(r.position);
}

const std::vector<std::int32_t>& SimilarSpellings::groupOf(std::int32_t position) const {
    make(position);
    return group_;
}

const std::vector<std::int32_t>& SimilarSpellings::rankedOthers(std::int32_t position) const {
    make(position);
    return ranked_;
}

std::int32_t SimilarSpellings::nextInGroup(std::int32_t position) const {
    const std::vector<std::int32_t>& group = groupOf(position);
    if (group.empty()) return 0;
    auto after = std::upper_bound(group.begin(), group.end(), position);
    return after == group.end() ? group.front() : *after;
}

std::string SimilarSpellings::codeLabel(std::int32_t position) const {
    if (position < 1 || static_cast<std::size_t>(position) >= coded_.size()) return "";
    const std::string& code = coded_[static_cast<std::size_t>(position)].firstCode;
    return code.empty() ? "" : phonetic::codeLabel(kind_, code);
}

}  // namespace tolmir
