// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/listed_names_table.h"

namespace tolmir::testing {

bool makeListedTable(ControlBlock& cb, const ListedNames& names, NameTable* table) {
    std::vector<std::string> failure;
    if (!NameTable::create(cb, static_cast<std::int32_t>(names.size()), table, &failure))
        return false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        NameEntry e;
        e.name = paddedName(names[i].first);
        e.usageCount = names[i].second;
        e.oldNumber = static_cast<std::int32_t>(i + 1);
        table->put(static_cast<std::int32_t>(i + 1), e);
    }
    return true;
}

}  // namespace tolmir::testing
