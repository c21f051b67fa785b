// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_files_fixture.h"

#include <cstdio>
#include <cstring>

#include "support/array_store.h"
#include "support/memory_emulation.h"

namespace tolmir::testing {

Bytes headerRecord(RecordKind kind, std::int32_t count, std::uint8_t fill) {
    Bytes header(recordSize(kind), fill);
    char text[16];
    std::snprintf(text, sizeof text, "%-10d", count);
    // Ten characters go in without the terminator: a count of 3 fills indices 1 to 10 with "3" and
    // nine spaces.
    std::memcpy(header.data() + 1, text, 10);
    return header;
}

Bytes recordWithNames(RecordKind kind, std::initializer_list<std::uint16_t> names,
                      std::uint8_t fill) {
    Bytes record(recordSize(kind), fill);
    const auto fields = nameFieldOffsets(kind);
    for (const std::size_t field : fields) storeNameField(record.data(), field, 0);
    std::size_t k = 0;
    for (std::uint16_t name : names) storeNameField(record.data(), fields[k++], name);
    return record;
}

void markDeleted(RecordKind kind, Bytes& record) {
    record[kind == RecordKind::individual ? 10 : 27] = 'D';
}

Bytes recordFile(RecordKind kind, const std::vector<Bytes>& records) {
    Bytes file = headerRecord(kind, static_cast<std::int32_t>(records.size()));
    for (const Bytes& record : records) file.insert(file.end(), record.begin(), record.end());
    return file;
}

Bytes recordOf(RecordKind kind, const std::string& file, std::size_t r) {
    const std::size_t size = recordSize(kind);
    // A record not wholly inside the file gives an empty vector, which equals no expected record.
    if ((r + 1) * size > file.size()) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(r * size),
                 file.begin() + static_cast<std::ptrdiff_t>((r + 1) * size));
}

NameTable PipelineTest::makeTable(const std::vector<std::string>& names) {
    NameTable table;
    std::vector<std::string> failure;
    const auto count = static_cast<std::int32_t>(names.size());
    EXPECT_TRUE(NameTable::create(cb, count, &table, &failure));
    for (std::int32_t i = 1; i <= count; ++i) {
        NameEntry e;
        e.name = paddedName(names[static_cast<std::size_t>(i - 1)]);
        e.oldNumber = i;
        table.put(i, e);
    }
    return table;
}

NameEntry PipelineTest::entry(const NameTable& table, std::int32_t i) const {
    NameEntry e;
    table.get(i, &e);
    return e;
}

}  // namespace tolmir::testing
