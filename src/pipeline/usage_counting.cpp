#include "pipeline/usage_counting.h"

#include <vector>

#include "db/record_fields.h"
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

// Uses are counted in four banks, the name fields of a record taking turns, so that
// fields naming the same name do not each wait for the other's count to be stored; the
// banks are added up at the end. Every value of a two-byte field has its place, and only
// those of 1 to N are taken.
constexpr std::size_t bankCount = 4;
constexpr std::size_t bankSize = 65536;

template <RecordKind kind>
void countRecords(const std::uint8_t* records, std::int32_t n, std::int32_t r, std::int32_t total,
                  RunView& view, std::vector<std::int32_t>& banks) {
    std::int32_t* bank = banks.data();
    for (std::int32_t k = 0; k < n; ++k) {
        view.showProgress(r + k, total);
        const std::uint8_t* record =
            records + static_cast<std::size_t>(k) * RecordShape<kind>::size;
        if (isMarked<kind>(record)) continue;
        forEachNameField<kind>(record, [&](std::size_t f, std::uint16_t v) {
            // Most fields are empty; counting them all in one place would make every
            // record wait for the last one's count.
            if (v != 0) ++bank[(f % bankCount) * bankSize + v];
        });
    }
}

Status countFile(RecordFileReader& reader, const CountingPass& pass, RunView& view,
                 std::vector<std::int32_t>& banks) {
    view.announcePhase(pass.title);
    view.startProgress();
    const std::int32_t total = reader.count();
    for (std::int32_t r = 1; r <= total;) {
        const std::uint8_t* records = nullptr;
        std::int32_t n = 0;
        Status s = reader.readRecords(r, &records, &n);
        if (!s) return s;
        withRecordKind(pass.kind,
                       [&](auto kind) { countRecords<kind()>(records, n, r, total, view, banks); });
        r += n;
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
    std::vector<std::int32_t> banks(bankCount * bankSize, 0);
    for (int k = 0; k < 2; ++k) {
        Status s = countFile(readers[k], passes[k], view, banks);
        if (!s) return s;
    }

    NameEntry entry;
    for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
        std::int32_t added = 0;
        for (std::size_t b = 0; b < bankCount; ++b)
            added += banks[b * bankSize + static_cast<std::size_t>(i)];
        if (added == 0) continue;
        table.get(i, &entry);
        entry.usageCount += added;
        table.put(i, entry);
    }
    return Status::ok();
}

}  // namespace tolmir
