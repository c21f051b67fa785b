// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_search.h"

#include "phonetic/phonetic_codes.h"

namespace tolmir {

std::string searchForm(std::string_view text, CaseLetters letters) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const std::string base = letters == CaseLetters::withAccents && byte >= 128
                                     ? phonetic::foldedLetters({&c, 1})
                                     : std::string();
        if (!base.empty())
            out += base;
        else
            out += capitalOf(c, letters);
    }
    return out;
}

bool beginsWithTyped(std::string_view name, std::string_view typed, CaseLetters letters) {
    const std::string n = searchForm(name, letters), t = searchForm(typed, letters);
    return !t.empty() && n.compare(0, t.size(), t) == 0;
}

std::int32_t firstNameBeginningWith(const NameTable& table, std::string_view typed,
                                    CaseLetters letters) {
    const std::string wanted = searchForm(typed, letters);
    if (wanted.empty()) return 0;
    std::int32_t found = 0;
    table.readEach(1, table.nameCount(), [&](std::int32_t i, const NameEntry& entry) {
        if (found != 0) return;
        const std::string name = searchForm(trimmedName(entry), letters);
        if (name.compare(0, wanted.size(), wanted) == 0) found = i;
    });
    return found;
}

}  // namespace tolmir
