// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Building blocks for tests of the passes over INDIV2.DAT and MARR2.DAT: records made
// field by field, whole files written into a temporary directory, and a name table in
// the record array store.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/record_fields.h"
#include "pipeline/name_table.h"
#include "support/control_block.h"
#include "testing/store_test.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {

using Bytes = std::vector<std::uint8_t>;

// A header record of the kind's size: bytes 2 to 11 hold the count, the rest `fill`.
Bytes headerRecord(RecordKind kind, std::int32_t count, std::uint8_t fill = ' ');

// A record of the kind whose name fields, in record order, hold `names` (the rest 0);
// every other byte holds `fill`, so that tests see whether it passed through.
Bytes recordWithNames(RecordKind kind, std::initializer_list<std::uint16_t> names,
                      std::uint8_t fill = 0x41);
void markDeleted(RecordKind kind, Bytes& record);

// The header for records.size() records, then the records.
Bytes recordFile(RecordKind kind, const std::vector<Bytes>& records);
// Record r (1-based; 0 is the header) of a file's bytes.
Bytes recordOf(RecordKind kind, const std::string& file, std::size_t r);

// A fixture with a fresh record array store and a temporary directory.
class PipelineTest : public StoreTest {
  protected:
    // A table of names.size() names in load order: entry i is name i with oldNumber i.
    NameTable makeTable(const std::vector<std::string>& names);
    NameEntry entry(const NameTable& table, std::int32_t i) const;

    ControlBlock cb;
    TempDir dir;
};

}  // namespace tolmir::testing
