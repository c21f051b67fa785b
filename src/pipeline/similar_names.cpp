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

// Whether the word has two letters or more.
bool longWord(std::string_view word) {
    std::array<char, 2> letters;
    return phonetic::foldLetters(word, letters.data(), letters.size()) == letters.size();
}

// nameWordCodes of a name whose own words start at `after` (afterParticles).
std::vector<WordCode> wordCodesAfter(std::string_view name, std::size_t after,
                                     phonetic::CodeKind kind, const PrefixList& prefixes) {
    // Reused: the grouping codes every name of the list.
    thread_local std::vector<std::string_view> words;
    words.clear();
    bool anyLong = false;
    // A particle inside the name is no more part of the surname than one at its start; a
    // name of particles alone is coded as it stands.
    for (bool dropParticles : {true, false}) {
        for (std::size_t at = dropParticles ? after : 0; at < name.size();) {
            std::size_t end = at;
            while (end < name.size() && !splitsWords(name[end])) ++end;
            const std::string_view word = name.substr(at, end - at);
            if (!word.empty() && !(dropParticles && prefixes.find(word))) {
                words.push_back(word);
                anyLong = anyLong || longWord(word);
            }
            at = end + 1;
        }
        if (!words.empty()) break;
    }
    std::vector<WordCode> codes;
    for (std::string_view word : words) {
        // An initial, or a letter left of a name cut at 16 characters, beside a whole word
        // would join the name to every name with a word of that letter.
        if (anyLong && !longWord(word)) continue;
        for (std::string& code : phonetic::wordCodes(word, kind))
            if (std::none_of(codes.begin(), codes.end(),
                             [&code](const WordCode& c) { return c.code == code; }))
                codes.push_back(WordCode{std::move(code), word});
    }
    return codes;
}

using CodedNames = SimilarSpellings::CodedNames;

// Every name of the table as it is coded, in one text and two flat arrays: a string and a
// list of codes for each of 65,535 names cost more than the grouping itself.
CodedNames codedNames(const NameTable& table, phonetic::CodeKind kind, const PrefixList& prefixes) {
    CodedNames coded;
    const std::int32_t count = table.nameCount();
    coded.entries.resize(static_cast<std::size_t>(count) + 1);
    coded.text->reserve(static_cast<std::size_t>(count) * 12);
    coded.codes.reserve(static_cast<std::size_t>(count) * 5 / 4);
    table.readEach(
        1, count, [&coded, kind, &prefixes](std::int32_t position, const NameEntry& entry) {
            CodedNames::Entry& e = coded.entries[static_cast<std::size_t>(position)];
            const std::string name = trimmedName(entry);
            e.textAt = static_cast<std::uint32_t>(coded.text->size());
            e.length = static_cast<std::uint8_t>(name.size());
            e.count = entry.usageCount;
            e.firstCode = static_cast<std::uint32_t>(coded.codes.size());
            coded.text->append(name);
            e.root = isRootName(entry);
            if (e.root) return;
            const std::size_t after = afterParticles(name, prefixes);
            const std::vector<WordCode> codes = wordCodesAfter(name, after, kind, prefixes);
            e.surnameAt = static_cast<std::uint8_t>(after);
            std::size_t words = 0;
            for (std::size_t i = 0; i < codes.size(); ++i) {
                bool seen = false;
                for (std::size_t k = 0; k < i && !seen; ++k)
                    seen = codes[k].word.data() == codes[i].word.data();
                words += !seen;
                coded.codes.push_back(
                    CodedNames::Code{phonetic::codeKey(codes[i].code),
                                     static_cast<std::uint8_t>(codes[i].word.data() - name.data()),
                                     static_cast<std::uint8_t>(codes[i].word.size())});
            }
            e.codeCount = static_cast<std::uint16_t>(codes.size());
            e.words = static_cast<std::uint8_t>(std::min<std::size_t>(words, 255));
        });
    return coded;
}

// The name at `position` as a group lists it, `code` the index of the code it is listed by
// (noCode in a group of names spelled alike).
constexpr std::size_t noCode = SIZE_MAX;
SimilarName similarName(const CodedNames& coded, std::size_t position, std::size_t code) {
    const CodedNames::Entry& e = coded.entries[position];
    SimilarName name;
    name.position = static_cast<std::int32_t>(position);
    name.count = e.count;
    name.name = coded.name(position);
    name.words = e.words;
    name.surnameAt = e.surnameAt;
    if (e.words > 1 && code < e.codeCount) {
        const CodedNames::Code& c = coded.codes[e.firstCode + code];
        name.wordAt = c.wordAt;
        name.wordLength = c.wordLength;
    }
    return name;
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
// sets in the order of their first names; as runs of `order`, each (its first name, from,
// to).
struct AlikeRun {
    std::int32_t first;
    std::uint32_t from, to;
};
std::vector<AlikeRun> spelledAlike(const CodedNames& coded, CaseLetters letters,
                                   std::vector<std::int32_t>* order) {
    struct Filed {
        std::uint64_t high = 0, low = 0;
        std::int32_t position = 0;
        // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted <=> compares with 0
        auto operator<=>(const Filed&) const = default;
    };
    std::vector<Filed> filed;
    filed.reserve(coded.entries.size());
    for (std::size_t i = 1; i < coded.entries.size(); ++i) {
        if (coded.entries[i].root) continue;
        // The name's 16 bytes as the table holds them, made capital, blanks after its end.
        const std::string_view name = coded.name(i);
        auto byte = [name, letters](std::size_t k) -> std::uint64_t {
            return k < name.size() ? static_cast<std::uint8_t>(capitalOf(name[k], letters)) : ' ';
        };
        Filed f;
        for (std::size_t k = 0; k < 8; ++k) f.high = f.high << 8 | byte(k);
        for (std::size_t k = 8; k < 16; ++k) f.low = f.low << 8 | byte(k);
        f.position = static_cast<std::int32_t>(i);
        filed.push_back(f);
    }
    std::sort(filed.begin(), filed.end());
    std::vector<AlikeRun> runs;
    order->clear();
    order->reserve(filed.size());
    for (std::size_t i = 0; i < filed.size(); ++i) {
        if (i == 0 || filed[i].high != filed[i - 1].high || filed[i].low != filed[i - 1].low) {
            if (!runs.empty()) runs.back().to = static_cast<std::uint32_t>(i);
            runs.push_back(AlikeRun{filed[i].position, static_cast<std::uint32_t>(i), 0});
        }
        order->push_back(filed[i].position);
    }
    if (!runs.empty()) runs.back().to = static_cast<std::uint32_t>(filed.size());
    std::sort(runs.begin(), runs.end(),
              [](const AlikeRun& a, const AlikeRun& b) { return a.first < b.first; });
    return runs;
}

}  // namespace

double nameLikeness(const SimilarName& a, const SimilarName& b) {
    return phonetic::likeness(a.name.substr(a.surnameAt), b.name.substr(b.surnameAt));
}

std::vector<WordCode> nameWordCodes(std::string_view name, phonetic::CodeKind kind,
                                    const PrefixList& prefixes) {
    return wordCodesAfter(name, afterParticles(name, prefixes), kind, prefixes);
}

std::vector<std::string> nameCodes(std::string_view name, phonetic::CodeKind kind,
                                   const PrefixList& prefixes) {
    std::vector<std::string> codes;
    for (WordCode& c : nameWordCodes(name, kind, prefixes)) codes.push_back(std::move(c.code));
    return codes;
}

std::vector<SimilarGroup> similarGroups(const NameTable& table, phonetic::CodeKind kind,
                                        const PrefixList& prefixes, CaseLetters letters) {
    const CodedNames coded = codedNames(table, kind, prefixes);
    std::vector<SimilarGroup> groups;
    std::vector<std::int32_t> representatives, order;
    for (const AlikeRun& same : spelledAlike(coded, letters, &order)) {
        if (same.to - same.from == 1) {
            representatives.push_back(same.first);
            continue;
        }
        SimilarGroup group;
        group.spelledAlike = true;
        group.text = coded.text;
        group.names.reserve(same.to - same.from);
        for (std::uint32_t i = same.from; i < same.to; ++i)
            group.names.push_back(similarName(coded, static_cast<std::size_t>(order[i]), noCode));
        rankByLikeness(group.names);
        representatives.push_back(group.names.front().position);
        groups.push_back(std::move(group));
    }
    std::vector<std::int32_t>().swap(order);
    // Every code of every representative, filed by code: the runs of one code are the groups.
    struct Filed {
        std::uint32_t key;
        std::int32_t position;
        std::uint16_t code;  // which of the name's codes
        // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted <=> compares with 0
        auto operator<=>(const Filed&) const = default;
    };
    std::vector<Filed> filed;
    filed.reserve(coded.codes.size());
    for (std::int32_t position : representatives) {
        const CodedNames::Entry& e = coded.entries[static_cast<std::size_t>(position)];
        for (std::uint16_t i = 0; i < e.codeCount; ++i)
            filed.push_back(Filed{coded.codes[e.firstCode + i].key, position, i});
    }
    std::vector<std::int32_t>().swap(representatives);
    std::sort(filed.begin(), filed.end());
    // The groups are most of the memory at the end: room for them once, not by doubling.
    std::size_t codeGroups = 0;
    for (std::size_t i = 1; i < filed.size(); ++i)
        codeGroups +=
            filed[i].key == filed[i - 1].key && (i < 2 || filed[i - 2].key != filed[i].key);
    groups.reserve(groups.size() + codeGroups);
    for (std::size_t from = 0; from < filed.size();) {
        std::size_t to = from + 1;
        while (to < filed.size() && filed[to].key == filed[from].key) ++to;
        if (to - from >= 2) {
            SimilarGroup group;
            group.code = phonetic::codeText(kind, filed[from].key);
            group.text = coded.text;
            group.names.reserve(to - from);
            for (std::size_t i = from; i < to; ++i)
                group.names.push_back(
                    similarName(coded, static_cast<std::size_t>(filed[i].position), filed[i].code));
            rankByLikeness(group.names);
            groups.push_back(std::move(group));
        }
        from = to;
    }
    std::sort(groups.begin(), groups.end(), [](const SimilarGroup& a, const SimilarGroup& b) {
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
    : kind_(kind), distinct_(distinct), coded_(codedNames(table, kind, prefixes)) {
    filed_.reserve(coded_.codes.size());
    for (std::size_t i = 1; i < coded_.entries.size(); ++i) {
        const CodedNames::Entry& e = coded_.entries[i];
        for (std::uint16_t k = 0; k < e.codeCount; ++k)
            filed_.emplace_back(coded_.codes[e.firstCode + k].key, static_cast<std::int32_t>(i));
    }
    std::sort(filed_.begin(), filed_.end());
}

void SimilarSpellings::make(std::int32_t position) const {
    if (madeFor_ == position) return;
    madeFor_ = position;
    group_.clear();
    ranked_.clear();
    if (position < 1 || static_cast<std::size_t>(position) >= coded_.entries.size()) return;
    const CodedNames::Entry& e = coded_.entries[static_cast<std::size_t>(position)];
    for (std::uint16_t k = 0; k < e.codeCount; ++k) {
        const std::uint32_t key = coded_.codes[e.firstCode + k].key;
        auto at = std::lower_bound(filed_.begin(), filed_.end(), std::make_pair(key, 0));
        for (; at != filed_.end() && at->first == key; ++at) group_.push_back(at->second);
    }
    std::sort(group_.begin(), group_.end());
    group_.erase(std::unique(group_.begin(), group_.end()), group_.end());
    const std::string_view whole = coded_.name(static_cast<std::size_t>(position));
    std::erase_if(group_, [this, position, whole](std::int32_t other) {
        return other != position &&
               distinct_.keepsApart(whole, coded_.name(static_cast<std::size_t>(other)));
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
    const std::string_view name = surname(static_cast<std::size_t>(position));
    for (std::int32_t other : group_) {
        if (other == position) continue;
        const auto at = static_cast<std::size_t>(other);
        others.push_back(
            Ranked{phonetic::likeness(surname(at), name), coded_.entries[at].count, other});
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
    if (position < 1 || static_cast<std::size_t>(position) >= coded_.entries.size()) return "";
    const CodedNames::Entry& e = coded_.entries[static_cast<std::size_t>(position)];
    if (e.codeCount == 0) return "";
    return phonetic::codeLabel(kind_, phonetic::codeText(kind_, coded_.codes[e.firstCode].key));
}

}  // namespace tolmir
