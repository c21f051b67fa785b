// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/key_forms.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace tolmir::testing {
namespace {

// xterm's modifier parameter and the PC shift state it gives: Shift 2, Alt 8, Ctrl 4.
struct Modifier {
    int parameter;
    int shift;
};
constexpr Modifier modifierForms[] = {{2, 2}, {3, 8}, {4, 10}, {5, 4}, {6, 6}, {7, 12}, {8, 14}};

// A key's PC scan codes: plain, with Shift, with Ctrl, with Alt (Alt wins over Ctrl, Ctrl
// over Shift).
struct Codes {
    int plain, shifted, ctrl, alt;
    int forShift(int shift) const {
        if (shift & 8) return alt;
        if (shift & 4) return ctrl;
        return shift & 2 ? shifted : plain;
    }
};

struct Base {
    std::string prefix;  // up to the modifier
    std::string final;
    Codes codes;
};

std::vector<Base> bases() {
    std::vector<Base> keys = {
        {"\033[1;", "A", {72, 72, 141, 152}}, {"\033[1;", "B", {80, 80, 145, 160}},
        {"\033[1;", "D", {75, 75, 115, 155}}, {"\033[1;", "C", {77, 77, 116, 157}},
        {"\033[1;", "H", {71, 71, 119, 151}}, {"\033[1;", "F", {79, 79, 117, 159}},
        {"\033[5;", "~", {73, 73, 132, 153}}, {"\033[6;", "~", {81, 81, 118, 161}},
        {"\033[2;", "~", {82, 82, 146, 162}}, {"\033[3;", "~", {83, 83, 147, 163}},
        {"\033[1;", "~", {71, 71, 119, 151}}, {"\033[4;", "~", {79, 79, 117, 159}},
    };
    const char* fLetters = "PQRS";
    const int fNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
    for (int n = 1; n <= 12; ++n) {
        const Codes codes = n <= 10 ? Codes{58 + n, 83 + n, 93 + n, 103 + n}
                                    : Codes{122 + n, 124 + n, 126 + n, 128 + n};
        if (n <= 4) {
            keys.push_back({"\033[1;", std::string(1, fLetters[n - 1]), codes});
        } else {
            keys.push_back({"\033[" + std::to_string(fNumbers[n - 5]) + ";", "~", codes});
        }
    }
    return keys;
}

std::string unescapeTerminfo(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '^' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == '?' ? '\177' : static_cast<char>(next & 0x1F);
        } else if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            switch (next) {
                case 'E':
                case 'e':
                    out += '\033';
                    break;
                case 's':
                    out += ' ';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    out += next;  // \\ \, \^ \:
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string infocmp(const std::string& term) {
    std::string text;
    FILE* pipe = popen(("infocmp -1 -x " + term + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

}  // namespace

std::string KeyForm::logLine() const {
    return "key " + std::to_string(scan) + " " + std::to_string(ch) + " " + std::to_string(shift);
}

std::vector<KeyForm> modifiedKeyForms() {
    std::vector<KeyForm> forms;
    for (const Base& base : bases()) {
        for (const Modifier& m : modifierForms) {
            const std::string bytes = base.prefix + std::to_string(m.parameter) + base.final;
            forms.push_back({bytes, base.codes.forShift(m.shift), 0, m.shift, bytes.substr(1)});
        }
    }
    return forms;
}

std::vector<KeyForm> altKeyForms() {
    const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
    const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                         33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    std::vector<KeyForm> forms;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char small = letters[i];
        const char capital = static_cast<char>(small - 'a' + 'A');
        forms.push_back({std::string("\033") + small, scans[i], 0, 8, std::string("Alt+") + small});
        forms.push_back(
            {std::string("\033") + capital, scans[i], 0, 10, std::string("Alt+") + capital});
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        forms.push_back(
            {std::string("\033") + digit, 120 + digit - '1', 0, 8, std::string("Alt+") + digit});
    }
    forms.push_back({"\0330", 129, 0, 8, "Alt+0"});
    return forms;
}

std::vector<KeyForm> describedKeyForms(const std::string& term) {
    static const std::set<std::string> skippedCapabilities = {
        "kmous", "kent", "ka1", "ka2", "ka3",  "kb1",   "kb2",
        "kb3",   "kc1",  "kc2", "kc3", "kxIN", "kxOUT", "kbs"};
    std::istringstream lines(infocmp(term));
    std::vector<KeyForm> forms;
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (line.size() < 3 || line[0] != '\t' || line[1] != 'k' || equals == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(1, equals - 1);
        if (skippedCapabilities.count(name) != 0 || name.rfind("kp", 0) == 0) continue;
        std::string value = line.substr(equals + 1);
        if (!value.empty() && value.back() == ',') value.pop_back();
        const std::string bytes = unescapeTerminfo(value);
        if (bytes.size() < 2 || bytes[0] != '\033') continue;
        KeyForm form;
        form.bytes = bytes;
        form.scan = -1;
        form.name = name;
        forms.push_back(form);
    }
    return forms;
}

}  // namespace tolmir::testing
