#include "pipeline/usage_counting.h"

#include <vector>

#include "db/record_file_reader.h"

namespace tolmir {
namespace {

struct CountingPass {
    RecordKind kind;
    const char* fileName;
    const char* title;
};

constexpr CountingPass passes[] = {
    {RecordKind::individual, "INDIV2.DAT", "Search each individual and count the names"},
    {RecordKind::marriage, "MARR2.DAT", "Search the marriages and count the names"},
};

Status countFile(RecordFileReader& reader, const CountingPass& pass, RunView& view,
                 std::vector<std::int32_t>& counts) {
    view.announcePhase(pass.title);
    view.startProgress();
    const auto fields = nameFieldOffsets(pass.kind);
    const std::size_t nameCount = counts.size() - 1;
    const std::int32_t total = reader.count();
    for (std::int32_t r = 1; r <= total; ++r) {
        view.showProgress(r, total);
        const std::uint8_t* record = nullptr;
        Status s = reader.readRecord(r, &record);
        if (!s) return s;
        if (isMarked(pass.kind, record)) continue;
        for (std::size_t offset : fields) {
            const std::size_t v = nameFieldValue(record, offset + 1);
            if (v >= 1 && v <= nameCount) ++counts[v];
        }
    }
    return reader.close();
}

}  // namespace

Status countNameUses(const DataDirectory& data, NameTable& table, RunView& view) {
    // Open (and so check) both files before counting either, so that a bad marriage
    // file is refused before the long pass over the individuals.
    RecordFileReader readers[2];
    for (int k = 0; k < 2; ++k) {
        Status s = readers[k].open(data.fs(), data.pathOf(passes[k].fileName), passes[k].kind);
        if (!s) return s;
    }

    // Counted apart and added at the end: a pass that fails half way leaves the table
    // as it was, and each record costs no store access.
    std::vector<std::int32_t> counts(static_cast<std::size_t>(table.nameCount()) + 1, 0);
    for (int k = 0; k < 2; ++k) {
        Status s = countFile(readers[k], passes[k], view, counts);
        if (!s) return s;
    }

    NameEntry entry;
    for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
        const std::int32_t added = counts[static_cast<std::size_t>(i)];
        if (added == 0) continue;
        table.get(i, &entry);
        entry.usageCount += added;
        table.put(i, entry);
    }
    return Status::ok();
}

}  // namespace tolmir
