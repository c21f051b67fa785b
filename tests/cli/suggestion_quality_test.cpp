// SPDX-License-Identifier: GPL-3.0-or-later
// How far --suggest can be trusted, measured on a labelled set: 1,545 real surnames of
// fifteen countries (tests/data/surnames.tsv), of which two in five get one to three
// variants as clerks misspell surnames, each used less than its original. Recall is the
// share of variants merged into their own original; precision the share of proposed merges
// that join a variant to its own surname.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/similar_command.h"
#include "console/cp437.h"
#include "testing/listed_names_table.h"
#include "testing/store_test.h"
#include "util/letter_case.h"

namespace tolmir::cli {
namespace {

std::vector<std::string> surnames() {
    std::ifstream in(std::string(TOLMIR_SOURCE_DIR) + "/tests/data/surnames.tsv");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        std::string name;
        Utf8Fault fault;
        if (tab != std::string::npos && utf8ToCp437(line.substr(tab + 1), &name, &fault))
            names.push_back(name);
    }
    return names;
}

// The slips of a clerk, each on the name in code page 437; empty when it does not apply.
std::string replaced(const std::string& name, const std::string& from, const std::string& to) {
    const std::size_t at = capitals(name).find(capitals(from), 1);
    if (at == std::string::npos) return "";
    return name.substr(0, at) + to + name.substr(at + from.size());
}

std::string slip(const std::string& name, int kind, unsigned seed) {
    const std::string small = smalls(name);
    const std::size_t length = name.size();
    switch (kind) {
        case 0: {
            std::string v = replaced(name, "ph", "f");
            return v.empty() ? replaced(name, "f", "ph") : v;
        }
        case 1: {
            std::string v = replaced(name, "ck", "k");
            return v.empty() ? replaced(name, "k", "ck") : v;
        }
        case 2: {
            std::string v = replaced(name, "y", "i");
            return v.empty() ? replaced(name, "i", "y") : v;
        }
        case 3: {
            std::string v = replaced(name, "w", "v");
            return v.empty() ? replaced(name, "v", "w") : v;
        }
        case 4: {
            std::string v = replaced(name, "sch", "sh");
            return v.empty() ? replaced(name, "sh", "sch") : v;
        }
        case 5: {  // a doubled letter undoubled, or one doubled
            for (std::size_t i = 1; i + 1 < length; ++i)
                if (small[i] == small[i + 1]) return name.substr(0, i) + name.substr(i + 1);
            const std::size_t i = 1 + seed % (length - 2);
            return name.substr(0, i + 1) + name[i] + name.substr(i + 1);
        }
        case 6:  // a final e dropped
            return length > 4 && small.back() == 'e' ? name.substr(0, length - 1) : "";
        case 7: {  // two letters swapped
            const std::size_t i = 1 + seed % (length - 2);
            std::string v = name;
            std::swap(v[i], v[i + 1]);
            return v;
        }
        case 8: {  // a key beside the right one
            static const std::map<char, const char*> beside = {
                {'a', "sq"}, {'b', "vn"}, {'c', "xv"}, {'d', "sf"}, {'e', "wr"}, {'f', "dg"},
                {'g', "fh"}, {'h', "gj"}, {'i', "uo"}, {'j', "hk"}, {'k', "jl"}, {'l', "k"},
                {'m', "n"},  {'n', "bm"}, {'o', "ip"}, {'p', "o"},  {'q', "w"},  {'r', "et"},
                {'s', "ad"}, {'t', "ry"}, {'u', "yi"}, {'v', "cb"}, {'w', "qe"}, {'x', "zc"},
                {'y', "tu"}, {'z', "x"}};
            const std::size_t i = 1 + seed % (length - 1);
            auto keys = beside.find(small[i]);
            if (keys == beside.end()) return "";
            std::string v = name;
            v[i] = keys->second[seed % std::char_traits<char>::length(keys->second)];
            return v;
        }
        case 9: {  // an accent dropped
            static const std::map<unsigned char, char> base = {
                {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
                {0x87, 'c'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'},
                {0x8D, 'i'}, {0x8E, 'A'}, {0x8F, 'A'}, {0x90, 'E'}, {0x93, 'o'}, {0x94, 'o'},
                {0x95, 'o'}, {0x96, 'u'}, {0x97, 'u'}, {0x99, 'O'}, {0x9A, 'U'}, {0xA0, 'a'},
                {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'}, {0xA5, 'N'}};
            for (std::size_t i = 0; i < length; ++i) {
                auto b = base.find(static_cast<unsigned char>(name[i]));
                if (b != base.end()) {
                    std::string v = name;
                    v[i] = b->second;
                    return v;
                }
            }
            return "";
        }
        default:  // all capitals
            return capitals(name);
    }
}

constexpr int slipKinds = 11;

struct Labelled {
    testing::ListedNames names;   // in list order
    std::vector<int> origin;      // by list position (1-based): the surname's number
    std::vector<bool> isVariant;  // by list position
    std::size_t originals = 0, variants = 0;
};

Labelled labelledSet() {
    const std::vector<std::string> originals = surnames();
    struct Entry {
        std::string name;
        std::int32_t count;
        int origin;
        bool variant;
    };
    std::vector<Entry> entries;
    std::set<std::string> taken;
    for (const std::string& name : originals) taken.insert(capitals(name));
    for (std::size_t i = 0; i < originals.size(); ++i) {
        const std::int32_t count = 10 + static_cast<std::int32_t>(i * 7 % 40);
        entries.push_back({originals[i], count, static_cast<int>(i), false});
        if (i % 5 >= 2) continue;
        const int wanted = 1 + static_cast<int>(i % 3);
        unsigned seed = static_cast<unsigned>(i) * 2654435761u;
        int made = 0;
        for (int tried = 0; made < wanted && tried < slipKinds; ++tried) {
            seed = seed * 1103515245u + 12345u;
            const int kind = static_cast<int>((seed >> 8) % slipKinds);
            const std::string variant = slip(originals[i], kind, seed >> 16);
            if (variant.empty() || variant == originals[i] || variant.size() > 16) continue;
            // All capitals is the one slip that stays the same name to the rules.
            const bool capitalsOnly = capitals(variant) == capitals(originals[i]);
            if (!capitalsOnly && !taken.insert(capitals(variant)).second) continue;
            if (capitalsOnly && !taken.insert(variant).second) continue;
            entries.push_back({variant, 1 + made % 3, static_cast<int>(i), true});
            ++made;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const std::string x = capitals(a.name), y = capitals(b.name);
        return x != y ? x < y : a.name < b.name;
    });
    Labelled set;
    set.origin.push_back(-1);
    set.isVariant.push_back(false);
    for (const Entry& e : entries) {
        set.names.push_back({e.name, e.count});
        set.origin.push_back(e.origin);
        set.isVariant.push_back(e.variant);
        (e.variant ? set.variants : set.originals)++;
    }
    return set;
}

class SuggestionQuality : public testing::StoreTest {};

TEST_F(SuggestionQuality, PrecisionAtLeast95PercentAtRecallAtLeast70PercentWithTheDefaultCode) {
    const Labelled set = labelledSet();
    ASSERT_GE(set.originals, 1500u);
    ControlBlock cb;
    NameTable table;
    ASSERT_TRUE(testing::makeListedTable(cb, set.names, &table));
    // The particles of the set's countries, as a TOLMIR.PFX would list them.
    const PrefixList particles({"van", "van de", "van der", "van den", "von", "de", "di", "da",
                                "del", "della", "de la", "le", "la", "du", "dos", "das"});
    for (phonetic::CodeKind kind :
         {phonetic::CodeKind::daitchMokotoff, phonetic::CodeKind::soundex}) {
        const std::vector<SimilarGroup> groups = similarGroups(table, kind, particles);
        std::size_t largest = 0;
        for (const SimilarGroup& group : groups) largest = std::max(largest, group.names.size());
        const std::string text =
            suggestionText(table, groups, kind, TextEncoding::cp437, CaseLetters::plain);
        std::map<std::string, std::int32_t> firstWithName;
        for (std::size_t i = set.names.size(); i > 0; --i)
            firstWithName[capitals(set.names[i - 1].first)] = static_cast<std::int32_t>(i);
        auto positionOf = [&](const std::string& field) {
            return field[0] == '#' ? std::stoi(field.substr(1)) : firstWithName.at(capitals(field));
        };
        std::map<std::int32_t, std::int32_t> into;
        std::size_t merges = 0, right = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("# edit\t", 0) != 0) continue;
            const std::size_t tab = line.find('\t', 7);
            const std::int32_t variant = positionOf(line.substr(7, tab - 7));
            const std::int32_t target = positionOf(line.substr(tab + 1));
            into[variant] = target;
            ++merges;
            right += set.isVariant[static_cast<std::size_t>(variant)] &&
                     set.origin[static_cast<std::size_t>(variant)] ==
                         set.origin[static_cast<std::size_t>(target)];
        }
        std::size_t recalled = 0;
        for (std::size_t p = 1; p < set.names.size() + 1; ++p) {
            if (!set.isVariant[p]) continue;
            std::int32_t end = static_cast<std::int32_t>(p);
            while (into.count(end)) end = into.at(end);
            recalled += !set.isVariant[static_cast<std::size_t>(end)] &&
                        set.origin[static_cast<std::size_t>(end)] == set.origin[p];
        }
        const double recall = static_cast<double>(recalled) / static_cast<double>(set.variants);
        const double precision =
            merges == 0 ? 1.0 : static_cast<double>(right) / static_cast<double>(merges);
        std::printf(
            "%s: %zu surnames, %zu variants; %zu groups, the largest of %zu names; "
            "%zu merges proposed, %zu right; recall %.1f %%, precision %.1f %%\n",
            kind == phonetic::CodeKind::daitchMokotoff ? "Daitch-Mokotoff" : "Soundex",
            set.originals, set.variants, groups.size(), largest, merges, right, 100 * recall,
            100 * precision);
        if (kind == phonetic::CodeKind::daitchMokotoff) {
            EXPECT_GE(recall, 0.70);
            EXPECT_GE(precision, 0.95);
        }
    }
}

}  // namespace
}  // namespace tolmir::cli
