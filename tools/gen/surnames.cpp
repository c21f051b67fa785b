// SPDX-License-Identifier: GPL-3.0-or-later
#include "surnames.h"

#include <cstddef>

namespace tolmir::gen {
namespace {

const std::vector<std::string>& commonSurnames() {
    static const std::vector<std::string> names = {
        "Smith",        "Jones",        "Williams",      "Brown",       "Taylor",
        "Davies",       "Evans",        "Thomas",        "Johnson",     "Roberts",
        "Walker",       "Wright",       "Robinson",      "Thompson",    "White",
        "Hughes",       "Edwards",      "Green",         "Hall",        "Wood",
        "Harris",       "Lewis",        "Martin",        "Jackson",     "Clarke",
        "Clark",        "Turner",       "Hill",          "Scott",       "Cooper",
        "Morris",       "Ward",         "Moore",         "King",        "Watson",
        "Baker",        "Harrison",     "Morgan",        "Patel",       "Young",
        "Allen",        "Mitchell",     "James",         "Anderson",    "Phillips",
        "Lee",          "Bell",         "Parker",        "Davis",       "Miller",
        "Wilson",       "Garcia",       "Rodriguez",     "Martinez",    "Hernandez",
        "Lopez",        "Gonzalez",     "Perez",         "Sanchez",     "Ramirez",
        "Torres",       "Flores",       "Rivera",        "Gomez",       "Diaz",
        "Cruz",         "Reyes",        "Morales",       "Ortiz",       "Gutierrez",
        "Jansen",       "Bakker",       "Visser",        "Smit",        "Meijer",
        "Mulder",       "Bos",          "Vos",           "Peters",      "Hendriks",
        "Dekker",       "Brouwer",      "Berg",          "Dijk",        "Mueller",
        "Schmidt",      "Schneider",    "Fischer",       "Weber",       "Meyer",
        "Wagner",       "Becker",       "Schulz",        "Hoffmann",    "Koch",
        "Richter",      "Klein",        "Wolf",          "Hansen",      "Nielsen",
        "Jensen",       "Pedersen",     "Andersen",      "Larsen",      "Olsen",
        "Johansson",    "Karlsson",     "Nilsson",       "Eriksson",    "Larsson",
        "Olsson",       "Persson",      "Murphy",        "Kelly",       "Walsh",
        "Byrne",        "Ryan",         "Doyle",         "Kennedy",     "Lynch",
        "Murray",       "Quinn",        "Moran",         "Boyle",       "Dunne",
        "Brennan",      "Campbell",     "Stewart",       "Reid",        "Ross",
        "Fraser",       "Graham",       "Hamilton",      "Dubois",      "Durand",
        "Lefebvre",     "Moreau",       "Laurent",       "Simon",       "Michel",
        "Rossi",        "Russo",        "Ferrari",       "Esposito",    "Bianchi",
        "Romano",       "Colombo",      "Nowak",         "Kowalski",    "Wisniewski",
        "Novak",        "Horvat",       "Kovacs",        "Szabo",       "Christensen",
        "Rasmussen",    "Kristiansen",  "Abernathy",     "Fairweather", "Featherstone",
        "Winterbottom", "Higginbotham", "Postlethwaite", "Bartholomew", "Montgomery"};
    return names;
}

// tools/gen/surnames.txt: common surnames of several countries, as they are.
const std::vector<std::string>& realSurnames() {
    static const std::vector<std::string> names = {
#include "real_surnames.inc"
    };
    return names;
}

const std::vector<std::string>& macStems() {
    static const std::vector<std::string> stems = {
        "Donald", "Kay",     "Kenzie", "Intosh",  "Lean",    "Gregor",  "Kinnon", "Millan",
        "Leod",   "Pherson", "Arthur", "Dougall", "Farlane", "Cormack", "Neil",   "Queen"};
    return stems;
}

const std::vector<std::string>& placeNames() {
    static const std::vector<std::string> places = {"Man",   "Wight", "Skye", "Kent",  "York",
                                                    "Arran", "Dale",  "Mull", "Lorne", "Athole"};
    return places;
}

// Letters that code page 437 holds and that old databases typed for German and Nordic names.
const std::vector<std::string>& accentedSurnames() {
    static const std::vector<std::string> names = {
        "M\x81ller", "J\x94rgensen", "\x8Estr\x94m", "Br\x81gge", "M\x94ller", "H\x84kkinen",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): split to end the hex escape
        "Nu\xA4"
        "ez",
        "Fran\x87ois", "G\x94tz", "K\x81hn"};
    return names;
}

std::string lowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string syntheticSurname(Random& rng) {
    static const std::vector<std::string> onsets = {
        "B", "Br", "C", "Ch", "D",   "F",  "G", "Gr", "H", "J", "K", "Kl", "L",  "M",
        "N", "P",  "R", "S",  "Sch", "St", "T", "Th", "V", "W", "Z", "Tr", "Bl", "Dr"};
    static const std::vector<std::string> vowels = {"a",  "e", "i",  "o", "u", "ei", "au",
                                                    "oo", "y", "ie", "a", "e", "o"};
    static const std::vector<std::string> codas = {"",   "n",  "r", "l",  "s",  "t",  "rd",
                                                   "nd", "ck", "m", "rk", "ll", "ng", "x"};
    static const std::vector<std::string> suffixes = {"",      "",    "",    "son", "sen",  "ez",
                                                      "ski",   "man", "er",  "ley", "ton",  "berg",
                                                      "stein", "ov",  "ini", "ard", "well", "ford"};
    std::string name = rng.pick(onsets);
    std::size_t syllables = rng.below(10) == 0 ? 3 : 1 + rng.below(2);
    for (std::size_t i = 0; i < syllables; ++i) {
        if (i > 0) name += lowercased(rng.pick(onsets));
        name += rng.pick(vowels);
        name += rng.pick(codas);
    }
    name += rng.pick(suffixes);
    if (name.size() > 15) name.resize(15);
    return name;
}

// A name of exactly `length` characters with no blank at its end.
std::string nameOfLength(Random& rng, std::size_t length, const SurnameMix& mix) {
    std::string name = plainSurname(rng, mix);
    while (name.size() < length) {
        name += rng.perMillion(300000) ? "-" : "";
        name += lowercased(plainSurname(rng, mix));
    }
    name.resize(length);
    if (name.back() == '-' || name.back() == ' ') name.back() = 'e';
    return name;
}

std::string withParticle(Random& rng, const SurnameMix& mix) {
    const auto& particles = nameParticles();
    // The first particles of the list are the common ones.
    std::size_t index = rng.perMillion(750000) ? rng.below(12) : rng.below(particles.size());
    std::string name = particles[index] + " " + plainSurname(rng, mix);
    if (name.size() > 17) name.resize(17);
    if (name.back() == ' ') name.back() = 's';
    return name;
}

std::string joined(const std::string& a, const std::string& b, const char* separator) {
    std::string name = a + separator + b;
    if (name.size() > 17) name.resize(17);
    return name;
}

std::string withSeparators(Random& rng, const SurnameMix& mix) {
    std::string a = plainSurname(rng, mix);
    std::string b = plainSurname(rng, mix);
    switch (rng.below(8)) {
        case 0:
            return joined(a, "(" + b + ")", " ");
        case 1:
            return joined(a, b, "/");
        case 2:
            return joined(a, ".", "");
        case 3:
            return "[Unknown]";
        case 4:
            return "?";
        case 5:
            return joined("\"" + a + "\"", b, " ");
        case 6:
            return joined("St.", a, "");
        default:
            return joined(a, b, ",");
    }
}

std::string withOf(Random& rng, const SurnameMix& mix) {
    switch (rng.below(4)) {
        case 0:
            return "Isle of " + rng.pick(placeNames());
        case 1:
            return joined(plainSurname(rng, mix), rng.pick(placeNames()), " of ");
        case 2:
            return joined("Son of " + rng.pick(placeNames()), rng.pick(placeNames()), " of ");
        default:
            return joined(plainSurname(rng, mix), plainSurname(rng, mix), " and ");
    }
}

std::string macName(Random& rng) {
    const std::string& stem = rng.pick(macStems());
    switch (rng.below(6)) {
        case 0:
            return "Mc" + stem;
        case 1:
            return "Mac" + stem;
        case 2:
            return "Mc" + lowercased(stem);
        case 3:
            return "Mac" + lowercased(stem);
        case 4:
            return "Machin";  // looks like Mac and is not
        default:
            return rng.perMillion(500000) ? "MacHin" : "Mackey";
    }
}

std::string shortName(Random& rng) {
    static const std::vector<std::string> names = {"Du", "le", "Le", "Ng", "Wu", "Li",
                                                   "O",  "Ek", "Oh", "Yi", "Mc", "Mac"};
    return rng.pick(names);
}

// The capitals as somebody typed them.
std::string typedAs(Random& rng, const std::string& preferred) {
    std::uint32_t style = static_cast<std::uint32_t>(rng.below(100));
    if (style < 45) return capitalized(preferred);
    if (style < 80) return preferred;
    if (style < 86) return lowercased(preferred);
    std::string text = preferred;
    if (style < 93) {  // caps lock left on: sMITH
        for (char& c : text) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    }
    for (char& c : text) {  // random mixture: SMith, smITh
        if (rng.perMillion(400000)) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string otherCapitals(Random& rng, const std::string& text) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string other = typedAs(rng, text);
        if (other != text) return other;
    }
    return capitalized(text) != text ? capitalized(text) : lowercased(text);
}

bool isRootSpelling(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    return capitalized(trimmed) == "NAME";
}

}  // namespace

std::string capitalized(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

const std::vector<std::string>& nameParticles() {
    static const std::vector<std::string> particles = {
        "van",     "van der", "de",      "de la", "von",    "van den", "du",      "le",
        "la",      "del",     "di",      "da",    "van de", "de los",  "de las",  "dos",
        "von der", "ten",     "ter",     "St.",   "della",  "des",     "van 't",  "op den",
        "op de",   "in 't",   "von dem", "zu",    "zur",    "vom",     "auf der", "al",
        "el",      "ben",     "bin",     "ibn",   "Abu",    "ap",      "San",     "Santa",
        "Ste.",    "degli",   "dei",     "lo",    "li",     "van het", "aan de",  "uit den",
        "bij de",  "das",     "do",      "d'",    "af",     "av",      "na",      "ui"};
    return particles;
}

std::string plainSurname(Random& rng, long total) {
    return plainSurname(rng, SurnameMix{total});
}

std::string plainSurname(Random& rng, const SurnameMix& mix) {
    if (mix.realOnly) return rng.pick(realSurnames());
    // Large databases hold far more surnames than any list of common ones.
    const long total = mix.total;
    std::uint32_t synthetic = total > 2000 ? 800000 : total > 300 ? 500000 : 200000;
    if (rng.perMillion(synthetic)) return syntheticSurname(rng);
    return rng.pick(commonSurnames());
}

GeneratedName makeRootName(Random& rng) {
    static const std::vector<std::string> spellings = {"NAME", "Name", "name", "NAME", "Name"};
    std::string text = rng.pick(spellings);
    return {text, "Name"};
}

GeneratedName makeSurname(Random& rng, const std::vector<GeneratedName>& earlier,
                          const SurnameMix& mix) {
    for (;;) {
        GeneratedName made;
        std::uint32_t kind = static_cast<std::uint32_t>(rng.below(1000));
        if (kind < 60 && earlier.size() > 1) {  // the same name again, most often in other capitals
            const GeneratedName& old = earlier[1 + rng.below(earlier.size() - 1)];
            made.preferred = old.preferred;
            made.text = kind < 45 ? otherCapitals(rng, old.text) : old.text;
        } else {
            // NOLINTNEXTLINE(bugprone-branch-clone): bands of the mix; the last is plain again
            if (kind < 560) {
                made.preferred = plainSurname(rng, mix);
            } else if (kind < 650) {
                made.preferred = withParticle(rng, mix);
            } else if (kind < 730) {
                made.preferred = macName(rng);
            } else if (kind < 780) {
                made.preferred = joined(plainSurname(rng, mix), plainSurname(rng, mix), "-");
            } else if (kind < 820) {
                made.preferred =
                    joined(rng.perMillion(700000) ? "O'" : "D'", plainSurname(rng, mix), "");
            } else if (kind < 845) {
                made.preferred = withOf(rng, mix);
            } else if (kind < 865) {
                made.preferred = shortName(rng);
            } else if (kind < 890) {
                made.preferred = withSeparators(rng, mix);
            } else if (kind < 940) {
                made.preferred = nameOfLength(rng, rng.perMillion(500000) ? 16 : 17, mix);
            } else if (kind < 955) {
                made.preferred = rng.pick(accentedSurnames());
            } else if (kind < 958) {
                made.preferred = " " + plainSurname(rng, mix);  // a slip of the space bar
            } else {
                made.preferred = plainSurname(rng, mix);
            }
            made.text = typedAs(rng, made.preferred);
            // Some old files keep trailing blanks in the field.
            if (kind >= 990 && made.text.size() < 14) made.text += "  ";
        }
        if (made.text.empty() || isRootSpelling(made.text)) continue;
        return made;
    }
}

}  // namespace tolmir::gen
