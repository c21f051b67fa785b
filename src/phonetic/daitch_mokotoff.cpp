#include <algorithm>
#include <array>
#include <utility>

#include "phonetic/phonetic_codes.h"

namespace tolmir::phonetic {
namespace {

// One letter group of the coding chart: its code at the start of a word, before a vowel
// and anywhere else. "|" separates the alternatives of a branching code, "-" is "not
// coded" (a vowel, or H before a consonant).
struct Rule {
    const char* letters;
    const char* atStart;
    const char* beforeVowel;
    const char* elsewhere;
};

constexpr Rule kRules[] = {
    {"AI", "0", "1", "-"},          {"AJ", "0", "1", "-"},       {"AY", "0", "1", "-"},
    {"AU", "0", "7", "-"},          {"A", "0", "-", "-"},        {"B", "7", "7", "7"},
    {"CHS", "5", "54", "54"},       {"CH", "5|4", "5|4", "5|4"}, {"CK", "5|45", "5|45", "5|45"},
    {"CZ", "4", "4", "4"},          {"CS", "4", "4", "4"},       {"CSZ", "4", "4", "4"},
    {"CZS", "4", "4", "4"},         {"C", "5|4", "5|4", "5|4"},  {"DRZ", "4", "4", "4"},
    {"DRS", "4", "4", "4"},         {"DS", "4", "4", "4"},       {"DSH", "4", "4", "4"},
    {"DSZ", "4", "4", "4"},         {"DZ", "4", "4", "4"},       {"DZH", "4", "4", "4"},
    {"DZS", "4", "4", "4"},         {"D", "3", "3", "3"},        {"DT", "3", "3", "3"},
    {"EI", "0", "1", "-"},          {"EJ", "0", "1", "-"},       {"EY", "0", "1", "-"},
    {"EU", "1", "1", "-"},          {"E", "0", "-", "-"},        {"FB", "7", "7", "7"},
    {"F", "7", "7", "7"},           {"G", "5", "5", "5"},        {"H", "5", "5", "-"},
    {"IA", "1", "-", "-"},          {"IE", "1", "-", "-"},       {"IO", "1", "-", "-"},
    {"IU", "1", "-", "-"},          {"I", "0", "-", "-"},        {"J", "1|4", "1|4", "1|4"},
    {"KS", "5", "54", "54"},        {"KH", "5", "5", "5"},       {"K", "5", "5", "5"},
    {"L", "8", "8", "8"},           {"MN", "66", "66", "66"},    {"M", "6", "6", "6"},
    {"NM", "66", "66", "66"},       {"N", "6", "6", "6"},        {"OI", "0", "1", "-"},
    {"OJ", "0", "1", "-"},          {"OY", "0", "1", "-"},       {"O", "0", "-", "-"},
    {"P", "7", "7", "7"},           {"PF", "7", "7", "7"},       {"PH", "7", "7", "7"},
    {"Q", "5", "5", "5"},           {"R", "9", "9", "9"},        {"RS", "94|4", "94|4", "94|4"},
    {"RZ", "94|4", "94|4", "94|4"}, {"SCHTSCH", "2", "4", "4"},  {"SCHTSH", "2", "4", "4"},
    {"SCHTCH", "2", "4", "4"},      {"SCH", "4", "4", "4"},      {"SHTCH", "2", "4", "4"},
    {"SHCH", "2", "4", "4"},        {"SHTSH", "2", "4", "4"},    {"SHT", "2", "43", "43"},
    {"SCHT", "2", "43", "43"},      {"SCHD", "2", "43", "43"},   {"SH", "4", "4", "4"},
    {"STCH", "2", "4", "4"},        {"STSCH", "2", "4", "4"},    {"SC", "2", "4", "4"},
    {"STRZ", "2", "4", "4"},        {"STRS", "2", "4", "4"},     {"STSH", "2", "4", "4"},
    {"ST", "2", "43", "43"},        {"SZCZ", "2", "4", "4"},     {"SZCS", "2", "4", "4"},
    {"SZT", "2", "43", "43"},       {"SHD", "2", "43", "43"},    {"SZD", "2", "43", "43"},
    {"SD", "2", "43", "43"},        {"SZ", "4", "4", "4"},       {"S", "4", "4", "4"},
    {"TCH", "4", "4", "4"},         {"TTCH", "4", "4", "4"},     {"TTSCH", "4", "4", "4"},
    {"TH", "3", "3", "3"},          {"TRZ", "4", "4", "4"},      {"TRS", "4", "4", "4"},
    {"TSCH", "4", "4", "4"},        {"TSH", "4", "4", "4"},      {"TS", "4", "4", "4"},
    {"TTS", "4", "4", "4"},         {"TTSZ", "4", "4", "4"},     {"TC", "4", "4", "4"},
    {"TZ", "4", "4", "4"},          {"TTZ", "4", "4", "4"},      {"TZS", "4", "4", "4"},
    {"TSZ", "4", "4", "4"},         {"T", "3", "3", "3"},        {"UI", "0", "1", "-"},
    {"UJ", "0", "1", "-"},          {"UY", "0", "1", "-"},       {"U", "0", "-", "-"},
    {"UE", "0", "-", "-"},          {"V", "7", "7", "7"},        {"W", "7", "7", "7"},
    {"X", "5", "54", "54"},         {"Y", "1", "-", "-"},        {"ZDZ", "2", "4", "4"},
    {"ZDZH", "2", "4", "4"},        {"ZHDZH", "2", "4", "4"},    {"ZD", "2", "43", "43"},
    {"ZHD", "2", "43", "43"},       {"ZH", "4", "4", "4"},       {"ZS", "4", "4", "4"},
    {"ZSCH", "4", "4", "4"},        {"ZSH", "4", "4", "4"},      {"Z", "4", "4", "4"},
};

constexpr std::size_t kCodeLength = 6;

// The letters after which a group counts as "before a vowel".
bool isVowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'J' || c == 'Y';
}

std::vector<std::string> alternatives(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = text.find('|', start);
        std::string_view one =
            text.substr(start, bar == std::string_view::npos ? bar : bar - start);
        out.emplace_back(one == "-" ? std::string_view() : one);
        if (bar == std::string_view::npos) return out;
        start = bar + 1;
    }
}

struct Group {
    std::string letters;
    std::array<std::vector<std::string>, 3> codes;  // at start, before a vowel, elsewhere
};

// The chart's groups by their first letter, the longest first, so that the first group
// that matches is the longest.
class Chart {
  public:
    Chart() {
        for (const Rule& rule : kRules) {
            Group group{rule.letters,
                        {alternatives(rule.atStart), alternatives(rule.beforeVowel),
                         alternatives(rule.elsewhere)}};
            byFirst_[static_cast<std::size_t>(rule.letters[0] - 'A')].push_back(std::move(group));
        }
        for (auto& groups : byFirst_)
            std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
                return a.letters.size() > b.letters.size();
            });
    }

    const Group* match(std::string_view letters, std::size_t at) const {
        for (const Group& group : byFirst_[static_cast<std::size_t>(letters[at] - 'A')]) {
            const std::string& wanted = group.letters;
            if (at + wanted.size() > letters.size()) continue;
            std::size_t k = 1;
            while (k < wanted.size() && letters[at + k] == wanted[k]) ++k;
            if (k == wanted.size()) return &group;
        }
        return nullptr;
    }

  private:
    std::array<std::vector<Group>, 26> byFirst_;
};

// One way of reading the word so far: the digits written and the code of the last group,
// which a group of the same code right after it does not repeat.
struct Branch {
    std::array<char, kCodeLength> digits{};
    std::size_t length = 0;
    std::string_view last;
    bool operator==(const Branch& other) const {
        return length == other.length && last == other.last && digits == other.digits;
    }
};

}  // namespace

std::vector<std::string> daitchMokotoff(std::string_view word) {
    static const Chart chart;
    const std::string letters = foldedLetters(word);
    if (letters.empty()) return {};
    // A word of 16 letters branches at most a few times, so the branches are few and a
    // linear search for repeats is the cheapest.
    std::vector<Branch> branches(1), grown;
    std::size_t at = 0;
    while (at < letters.size()) {
        const Group* group = chart.match(letters, at);
        const std::size_t next = at + group->letters.size();
        const int place = at == 0 ? 0 : (next < letters.size() && isVowel(letters[next]) ? 1 : 2);
        grown.clear();
        bool allFull = true;
        for (const Branch& branch : branches) {
            for (const std::string& code : group->codes[static_cast<std::size_t>(place)]) {
                Branch b = branch;
                if (code.empty() || code != b.last)
                    for (char digit : code)
                        if (b.length < kCodeLength) b.digits[b.length++] = digit;
                b.last = code;
                allFull = allFull && b.length == kCodeLength;
                if (std::find(grown.begin(), grown.end(), b) == grown.end()) grown.push_back(b);
            }
        }
        branches.swap(grown);
        at = next;
        if (allFull) break;
    }
    std::vector<std::string> codes;
    codes.reserve(branches.size());
    for (const Branch& branch : branches) {
        std::string code(branch.digits.data(), branch.length);
        code.resize(kCodeLength, '0');
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace tolmir::phonetic
