// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the list screen tests share: a scripted console, a name table in the record array
// store, a temporary data directory with its open change list, and the ListContext over
// them, as the run hands it to its list steps.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/change_list.h"
#include "db/data_directory.h"
#include "pipeline/name_list_actions.h"
#include "pipeline/name_run.h"
#include "pipeline/name_table.h"
#include "support/control_block.h"
#include "testing/scripted_console.h"
#include "testing/store_test.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {

struct NameRow {
    std::string name;
    std::int32_t count = 0;
    std::int16_t mark = 0;
};

// A name of the list with its count, as both screens' cells show it.
inline NameEntry namedEntry(const std::string& name, std::int32_t count) {
    NameEntry e;
    e.name = paddedName(name);
    e.usageCount = count;
    return e;
}

// The keys both list screens answer, as a script types them.
inline Script esc() {
    return key(scan::esc, 27);
}
inline Script del() {
    return key(scan::del);
}
inline Script down() {
    return key(scan::down);
}
inline Script altF5() {
    return key(scan::altF5, 0, 8);
}

// The attribute bit of a cell that is both current and marked.
constexpr int blinkBit = 0x80;

class ListScreenTest : public StoreTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Entries 1 to names.size() in the given (alphabetical) order; oldNumber = position.
    void makeTable(const std::vector<NameRow>& names);
    NameEntry entry(std::int32_t position) const;
    // Records 1 to changeCount as (subject, replacement).
    std::vector<std::pair<std::int32_t, std::int32_t>> records();
    // Writes a record as the editor would, slating its subject.
    void recordChange(std::int32_t subject, std::int32_t replacement);
    ListContext context() {
        return ListContext{table, cb, changes, changeCount, *directory, letters};
    }
    // Runs one list screen over the context until it ends; the script must be used up.
    int runScreen(Status (*screen)(ListContext&, int*));

    ScriptedConsole console;
    ControlBlock cb;
    TempDir dir;
    std::unique_ptr<DataDirectory> directory;
    NameTable table;
    ChangeList changes;
    std::int32_t changeCount = 0;
    CaseLetters letters = CaseLetters::plain;  // the accents rule's, when a test sets it
};

// Typing finds a name: the list's positions 1 Adams, 2 Macdonald, 3 Müller, 4 Mueller,
// 5 NAME, 6 O'Brien, 7 Smith, 8 Smyth, 9 van Dam; the list starts on item 1.
class TypingToFindTest : public ListScreenTest {
  protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        makeTable({{"Adams", 1},
                   {"Macdonald", 1},
                   {"M\x81ller", 1},
                   {"Mueller", 1},
                   {"NAME", 1},
                   {"O'Brien", 1},
                   {"Smith", 1},
                   {"Smyth", 1},
                   {"van Dam", 1}});
        setListBox(cb);
    }
};

}  // namespace tolmir::testing
