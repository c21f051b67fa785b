// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <utility>

#include "phonetic/phonetic_codes.h"

namespace tolmir::phonetic {
namespace {

// The coding chart, a row per letter group: its code at the start of a word, before a
// vowel and anywhere else, "-" for "not coded". A row of two readings ("|") branches the
// code: C as K or as TS, J as the vowel Y or as the consonant DZH. The letter groups of a
// row share its codes.
struct Row {
    const char* groups;
    const char* codes;
};

constexpr Row chartRows[] = {
    {"AI,AJ,AY", "0,1,-"},
    {"AU", "0,7,-"},
    {"A", "0,-,-"},
    {"B", "7,7,7"},
    {"CHS", "5,54,54"},
    {"CH", "5,5,5|4,4,4"},
    {"CK", "5,5,5|45,45,45"},
    {"CZ,CS,CSZ,CZS", "4,4,4"},
    {"C", "5,5,5|4,4,4"},
    {"DRZ,DRS", "4,4,4"},
    {"DS,DSH,DSZ", "4,4,4"},
    {"DZ,DZH,DZS", "4,4,4"},
    {"D,DT", "3,3,3"},
    {"EI,EJ,EY", "0,1,-"},
    {"EU", "1,1,-"},
    {"E", "0,-,-"},
    {"FB", "7,7,7"},
    {"F", "7,7,7"},
    {"G", "5,5,5"},
    {"H", "5,5,-"},
    {"IA,IE,IO,IU", "1,-,-"},
    {"I", "0,-,-"},
    {"J", "1,-,-|4,4,4"},
    {"KS", "5,54,54"},
    {"KH", "5,5,5"},
    {"K", "5,5,5"},
    {"L", "8,8,8"},
    {"MN", "66,66,66"},
    {"M", "6,6,6"},
    {"NM", "66,66,66"},
    {"N", "6,6,6"},
    {"OI,OJ,OY", "0,1,-"},
    {"O", "0,-,-"},
    {"P,PF,PH", "7,7,7"},
    {"Q", "5,5,5"},
    {"RZ,RS", "94,94,94|4,4,4"},
    {"R", "9,9,9"},
    {"SCHTSCH,SCHTSH,SCHTCH", "2,4,4"},
    {"SCH", "4,4,4"},
    {"SHTCH,SHCH,SHTSH", "2,4,4"},
    {"SHT,SCHT,SCHD", "2,43,43"},
    {"SH", "4,4,4"},
    {"STCH,STSCH,SC", "2,4,4"},
    {"STRZ,STRS,STSH", "2,4,4"},
    {"ST", "2,43,43"},
    {"SZCZ,SZCS", "2,4,4"},
    {"SZT,SHD,SZD,SD", "2,43,43"},
    {"SZ", "4,4,4"},
    {"S", "4,4,4"},
    {"TCH,TTCH,TTSCH", "4,4,4"},
    {"TH", "3,3,3"},
    {"TRZ,TRS", "4,4,4"},
    {"TSCH,TSH", "4,4,4"},
    {"TS,TTS,TTSZ,TC", "4,4,4"},
    {"TZ,TTZ,TZS,TSZ", "4,4,4"},
    {"T", "3,3,3"},
    // The chart has no UE, so that it would be U and E; JewishGen's own calculator and the
    // careful implementations since code it with UI, and so does this one.
    {"UI,UJ,UY,UE", "0,1,-"},
    {"U", "0,-,-"},
    {"V", "7,7,7"},
    {"W", "7,7,7"},
    {"X", "5,54,54"},
    {"Y", "1,-,-"},
    {"ZDZ,ZDZH,ZHDZH", "2,4,4"},
    {"ZD,ZHD", "2,43,43"},
    {"ZH,ZS,ZSCH,ZSH", "4,4,4"},
    {"Z", "4,4,4"},
};

constexpr std::size_t codeLength = 6;

enum Column { atStart, beforeVowel, elsewhere };

// One way of reading a letter group. A reading coded 0 or 1 at the start is a vowel: the
// group before it is coded "before a vowel" in that reading only.
struct Reading {
    std::array<std::string, 3> codes;  // by Column; empty for "not coded"
    bool vowel = false;
};

struct Group {
    std::string letters;
    std::vector<Reading> readings;
};

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t to = text.find(at, from);
        parts.push_back(text.substr(from, to == std::string_view::npos ? to : to - from));
        if (to == std::string_view::npos) return parts;
        from = to + 1;
    }
}

std::vector<Reading> readingsOf(std::string_view codes) {
    std::vector<Reading> readings;
    for (std::string_view one : split(codes, '|')) {
        const std::vector<std::string_view> columns = split(one, ',');
        Reading reading;
        for (std::size_t c = 0; c < 3; ++c)
            reading.codes[c] = columns[c] == "-" ? std::string() : std::string(columns[c]);
        reading.vowel = reading.codes[atStart] == "0" || reading.codes[atStart] == "1";
        readings.push_back(std::move(reading));
    }
    return readings;
}

// The chart's groups by their first letter, the longest first, so that the first group
// that matches is the longest.
class Chart {
  public:
    Chart() {
        for (const Row& row : chartRows) {
            const std::vector<Reading> readings = readingsOf(row.codes);
            for (std::string_view letters : split(row.groups, ','))
                byFirst_[static_cast<std::size_t>(letters[0] - 'A')].push_back(
                    Group{std::string(letters), readings});
        }
        for (std::size_t first = 0; first < byFirst_.size(); ++first) {
            std::vector<Group>& groups = byFirst_[first];
            std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
                return a.letters.size() > b.letters.size();
            });
            for (const Group& group : groups) {
                Key key{0, 0, &group};
                for (std::size_t k = 0; k < group.letters.size(); ++k) {
                    key.packed |= std::uint64_t{static_cast<unsigned char>(group.letters[k])}
                                  << (8 * k);
                    key.mask |= std::uint64_t{0xFF} << (8 * k);
                }
                keys_[first].push_back(key);
            }
        }
    }

    // `letters` padded with at least eight zero bytes after its end, so that eight letters
    // can be compared at once (no group has more than seven, and a zero matches none).
    const Group& match(const char* letters, std::size_t at) const {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k)
            word |= std::uint64_t{static_cast<unsigned char>(letters[at + k])} << (8 * k);
        const auto& keys = keys_[static_cast<std::size_t>(letters[at] - 'A')];
        for (const Key& key : keys)
            if ((word & key.mask) == key.packed) return *key.group;
        // Every letter A to Z is a group of its own, the shortest of its letter.
        return *keys.back().group;
    }

  private:
    struct Key {
        std::uint64_t packed, mask;
        const Group* group;
    };
    std::array<std::vector<Group>, 26> byFirst_;
    std::array<std::vector<Key>, 26> keys_;
};

// One way of reading the word so far: the digits written, the last digit of the group
// before ('-' after a group not coded), which the next group's code does not repeat, and
// whether the next group was taken to be a vowel.
struct Branch {
    std::array<char, codeLength> digits{};
    std::size_t length = 0;
    char last = '-';
    enum Expect : char { any, vowel, consonant } next = any;
    bool operator==(const Branch&) const = default;

    // Adjacent groups of the same code are coded once: a code whose first digit is the
    // group before's last digit starts after it (BESST as BEST, 743000).
    void write(const std::string& code) {
        if (code.empty()) {
            last = '-';
            return;
        }
        for (std::size_t k = code[0] == last ? 1 : 0; k < code.size(); ++k)
            if (length < codeLength) digits[length++] = code[k];
        last = code.back();
    }
};

}  // namespace

std::vector<std::string> daitchMokotoff(std::string_view word) {
    static const Chart chart;
    const std::string letters = foldedLetters(word);
    if (letters.empty()) return {};
    // Reused from word to word: a list of 65,535 names is coded a word at a time.
    thread_local std::vector<const Group*> groups;
    groups.clear();
    std::array<char, 64> onStack{};
    std::string longer;
    const char* padded = onStack.data();
    if (letters.size() + 8 <= onStack.size()) {
        std::copy(letters.begin(), letters.end(), onStack.begin());
    } else {
        longer = letters + std::string(8, '\0');
        padded = longer.data();
    }
    for (std::size_t at = 0; at < letters.size(); at += groups.back()->letters.size())
        groups.push_back(&chart.match(padded, at));
    static const std::vector<Reading> end{Reading{}};
    // A word of 16 letters branches at most a few times, so the branches are few and a
    // linear search for repeats is the cheapest.
    thread_local std::vector<Branch> branches, grown;
    branches.assign(1, Branch{});
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<Reading>& after = g + 1 < groups.size() ? groups[g + 1]->readings : end;
        grown.clear();
        bool allFull = true;
        for (const Branch& branch : branches) {
            for (const Reading& reading : groups[g]->readings) {
                if ((branch.next == Branch::vowel && !reading.vowel) ||
                    (branch.next == Branch::consonant && reading.vowel))
                    continue;
                for (const Reading& next : after) {
                    const Column column = g == 0 ? atStart : (next.vowel ? beforeVowel : elsewhere);
                    Branch b = branch;
                    b.write(reading.codes[column]);
                    // The reading of the next group matters only where it chose the column.
                    b.next = g == 0 || after.size() < 2
                                 ? Branch::any
                                 : (next.vowel ? Branch::vowel : Branch::consonant);
                    allFull = allFull && b.length == codeLength;
                    if (std::find(grown.begin(), grown.end(), b) == grown.end()) grown.push_back(b);
                }
            }
        }
        branches.swap(grown);
        if (allFull) break;
    }
    std::vector<std::string> codes;
    codes.reserve(branches.size());
    for (const Branch& branch : branches) {
        std::string code(branch.digits.data(), branch.length);
        code.resize(codeLength, '0');
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace tolmir::phonetic
