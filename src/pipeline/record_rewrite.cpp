#include "pipeline/record_rewrite.h"

#include <vector>

#include "db/record_file_reader.h"
#include "db/record_file_writer.h"

namespace tolmir {
namespace {

struct RewritePass {
    RecordKind kind;
    const char* oldName;
    const char* newName;
    const char* title;
};

constexpr RewritePass passes[] = {
    {RecordKind::individual, "INDIV2.DAT", "INDIV2.NEW", "Establishing the new INDIV2.DAT"},
    {RecordKind::marriage, "MARR2.DAT", "MARR2.NEW", "Establishing the new MARR2.DAT"},
};

Status rewriteFile(RecordFileReader& reader, const DataDirectory& target, const RewritePass& pass,
                   const NewNumberMap& map, RunView& view, RecordFileWriter& writer) {
    view.announcePhase(pass.title);
    Status s = writer.create(target.fs(), target.pathOf(pass.newName), pass.kind);
    if (s) s = writer.writeHeader(reader.header().data());
    if (!s) return s;

    view.startProgress();
    std::vector<std::uint8_t> record(recordSize(pass.kind));
    const std::int32_t total = reader.count();
    for (std::int32_t r = 1; r <= total; ++r) {
        view.showProgress(r, total);
        const std::uint8_t* old = nullptr;
        s = reader.readRecord(r, &old);
        if (!s) return s;
        std::copy(old, old + record.size(), record.begin());
        renumberRecord(pass.kind, map, record.data());
        s = writer.writeRecord(r, record.data());
        if (!s) return s;
    }
    s = reader.close();
    if (!s) return s;
    return writer.finish();
}

}  // namespace

NewNumberMap::NewNumberMap(std::vector<std::uint16_t> newNumbers)
    : newNumbers_(std::move(newNumbers)) {}

Status NewNumberMap::build(const NameTable& table, NewNumberMap* map) {
    const std::int32_t nameCount = table.nameCount();
    std::vector<std::uint16_t> numbers(static_cast<std::size_t>(nameCount) + 1, 0);
    NameEntry entry;
    for (std::int32_t i = 1; i <= nameCount; ++i) {
        table.get(i, &entry);
        // Entry i must be old name number i; any other order would give every record
        // the numbers of the wrong names.
        if (entry.oldNumber != i) {
            return Status::invalid("cannot renumber the records: entry " + std::to_string(i) +
                                   " of the name table holds old name number " +
                                   std::to_string(entry.oldNumber));
        }
        // Writing a number that names nothing, or the wrong name after wrapping into
        // two bytes, would silently damage every record that uses it.
        if (entry.newNumber < 0 || entry.newNumber > nameCount) {
            return Status::invalid("cannot renumber name " + std::to_string(i) + " (" +
                                   trimmedName(entry) + "): its new number " +
                                   std::to_string(entry.newNumber) + " is outside 0 to " +
                                   std::to_string(nameCount));
        }
        numbers[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(entry.newNumber);
    }
    *map = NewNumberMap(std::move(numbers));
    return Status::ok();
}

void renumberRecord(RecordKind kind, const NewNumberMap& map, std::uint8_t* record) {
    if (isMarked(kind, record)) return;
    // The two-byte numbers are read and stored here directly: this loop runs 24 times
    // for each of possibly millions of individuals.
    for (std::size_t offset : nameFieldOffsets(kind)) {
        std::uint8_t* field = record + offset;
        const std::uint16_t v = map(static_cast<std::uint16_t>(field[0] | (field[1] << 8)));
        field[0] = static_cast<std::uint8_t>(v & 0xFF);
        field[1] = static_cast<std::uint8_t>(v >> 8);
    }
    for (std::size_t offset : valueGroup4Offsets(kind)) clearValueGroup(record + offset, 4);
    for (std::size_t offset : valueGroup3Offsets(kind)) clearValueGroup(record + offset, 3);
}

Status rewriteRecordFiles(const DataDirectory& source, const DataDirectory& target,
                          const NameTable& table, RunView& view) {
    NewNumberMap map({});
    Status s = NewNumberMap::build(table, &map);
    if (!s) return s;

    // A writer that is not finished removes its partial file when it goes; a finished
    // INDIV2.NEW is removed by hand when MARR2.NEW fails, so that a failed run leaves no
    // half of a new database behind.
    // Both old files are checked before anything is written.
    RecordFileReader readers[2];
    for (int k = 0; k < 2; ++k) {
        s = readers[k].open(source.fs(), source.pathOf(passes[k].oldName), passes[k].kind);
        if (!s) return s;
    }

    // A writer that is not finished removes its partial file when it goes; a finished
    // INDIV2.NEW is removed by hand when MARR2.NEW fails, so that a failed run leaves no
    // half of a new database behind.
    RecordFileWriter writers[2];
    for (int k = 0; k < 2; ++k) {
        s = rewriteFile(readers[k], target, passes[k], map, view, writers[k]);
        if (s) continue;
        writers[k].abandon();
        if (k == 1) {
            Status removed = target.fs().remove(writers[0].path());
            if (!removed) return Status::ioError(s.message() + "; " + removed.message());
        }
        return s;
    }
    return Status::ok();
}

}  // namespace tolmir
