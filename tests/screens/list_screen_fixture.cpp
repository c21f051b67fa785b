// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_screen_fixture.h"

#include <cstdlib>

#include "input/start_input.h"
#include "support/array_store.h"
#include "support/memory_emulation.h"

namespace tolmir::testing {

void ListScreenTest::SetUp() {
    StoreTest::SetUp();
    startInput(cb);
    directory = std::make_unique<DataDirectory>(systemFileSystem(), dir.path());
    ASSERT_TRUE(openChangeList(*directory, &changes));
}

void ListScreenTest::TearDown() {
    if (changes.isOpen()) {
        EXPECT_TRUE(changes.close());
    }
    StoreTest::TearDown();
}

void ListScreenTest::makeTable(const std::vector<NameRow>& names) {
    std::vector<std::string> failure;
    const auto count = static_cast<std::int32_t>(names.size());
    ASSERT_TRUE(NameTable::create(cb, count, &table, &failure));
    for (std::int32_t i = 1; i <= count; ++i) {
        const NameRow& setup = names[static_cast<std::size_t>(i - 1)];
        NameEntry e;
        e.name = paddedName(setup.name);
        e.usageCount = setup.count;
        e.editMark = setup.mark;
        e.oldNumber = i;
        table.put(i, e);
    }
}

NameEntry ListScreenTest::entry(std::int32_t position) const {
    NameEntry e;
    table.get(position, &e);
    return e;
}

std::vector<std::pair<std::int32_t, std::int32_t>> ListScreenTest::records() {
    std::vector<std::pair<std::int32_t, std::int32_t>> all;
    for (std::int32_t r = 1; r <= changeCount; ++r) {
        ChangeRecord change;
        EXPECT_TRUE(changes.readChange(r, &change));
        const auto [s, p] = change;
        all.emplace_back(s, p);
    }
    return all;
}

void ListScreenTest::recordChange(std::int32_t subject, std::int32_t replacement) {
    ++changeCount;
    ASSERT_TRUE(changes.writeChange(changeCount, {subject, replacement}));
    NameEntry e = entry(subject);
    e.usageCount = -std::abs(e.usageCount);
    e.editMark = -1;
    table.put(subject, e);
}

int ListScreenTest::runScreen(Status (*screen)(ListContext&, int*)) {
    ListContext list = context();
    int answer = 0;
    const Status s = screen(list, &answer);
    EXPECT_TRUE(s) << s.message();
    EXPECT_EQ(console.backend.pending(), 0u);
    return answer;
}

}  // namespace tolmir::testing
