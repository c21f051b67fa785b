#include "pipeline/record_rewrite.h"

#include <iterator>
#include <utility>
#include <vector>

#include "db/layout.h"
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

// One record in place, with the layout's offsets known to the compiler so that the
// loops over them unroll: this runs for each of possibly millions of records.
template <const auto& nameFields, const auto& valueGroups4, const auto& valueGroups3,
          std::size_t... f>
int renumberFields(std::uint8_t* record, const NewNumberMap& map, std::index_sequence<f...>) {
    int aboveCount = 0;
    const auto renumber = [&](std::size_t offset) {
        std::uint8_t* field = record + offset;
        const auto old = static_cast<std::uint16_t>(field[0] | (field[1] << 8));
        aboveCount += map.isAboveCount(old);
        const std::uint16_t v = map(old);
        field[0] = static_cast<std::uint8_t>(v & 0xFF);
        field[1] = static_cast<std::uint8_t>(v >> 8);
    };
    (renumber(nameFields[f]), ...);
    for (std::size_t offset : valueGroups4) {
        std::uint8_t* g = record + offset;
        if (g[0] == 0 && g[1] == 0 && g[2] == 0 && g[3] == 2) g[3] = 0;
    }
    for (std::size_t offset : valueGroups3) {
        std::uint8_t* g = record + offset;
        if (g[0] == 0 && g[1] == 0 && g[2] == 2) g[2] = 0;
    }
    return aboveCount;
}

template <const auto& nameFields, const auto& valueGroups4, const auto& valueGroups3>
int renumberInPlace(std::uint8_t* record, std::size_t markOffset, const NewNumberMap& map) {
    if (record[markOffset] == layout::deletedMark) return 0;
    return renumberFields<nameFields, valueGroups4, valueGroups3>(
        record, map, std::make_index_sequence<std::size(nameFields)>{});
}

int renumberInPlace(RecordKind kind, const NewNumberMap& map, std::uint8_t* record) {
    if (kind == RecordKind::individual) {
        return renumberInPlace<layout::individualNameFields, layout::individualValueGroups4,
                               layout::individualValueGroups3>(record, layout::individualMarkOffset,
                                                               map);
    }
    return renumberInPlace<layout::marriageNameFields, layout::marriageValueGroups4,
                           layout::marriageValueGroups3>(record, layout::marriageMarkOffset, map);
}

Status rewriteFile(RecordFileReader& reader, const DataDirectory& target, const RewritePass& pass,
                   const NewNumberMap& map, RunView& view, RecordFileWriter& writer,
                   std::int64_t* zeroed) {
    view.announcePhase(pass.title);
    Status s = writer.create(target.fs(), target.pathOf(pass.newName), pass.kind);
    if (s) s = writer.writeHeader(reader.header().data());
    if (!s) return s;

    view.startProgress();
    const std::size_t size = recordSize(pass.kind);
    std::vector<std::uint8_t> block;
    const std::int32_t total = reader.count();
    // A block of records at a time: read, renumbered in a copy, written.
    for (std::int32_t r = 1; r <= total;) {
        const std::uint8_t* old = nullptr;
        std::int32_t n = 0;
        s = reader.readRecords(r, &old, &n);
        if (!s) return s;
        block.assign(old, old + static_cast<std::size_t>(n) * size);
        for (std::int32_t k = 0; k < n; ++k) {
            view.showProgress(r + k, total);
            *zeroed +=
                renumberInPlace(pass.kind, map, block.data() + static_cast<std::size_t>(k) * size);
        }
        s = writer.writeRecords(r, n, block.data());
        if (!s) return s;
        r += n;
    }
    s = reader.close();
    if (!s) return s;
    return writer.complete();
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

int renumberRecord(RecordKind kind, const NewNumberMap& map, std::uint8_t* record) {
    return renumberInPlace(kind, map, record);
}

Status rewriteRecordFiles(const DataDirectory& source, const DataDirectory& target,
                          const NameTable& table, RunView& view) {
    UnsyncedRecordFiles files;
    Status s = rewriteRecordFiles(source, target, table, view, &files, nullptr);
    if (s) s = files.finish();
    return s;
}

Status rewriteRecordFiles(const DataDirectory& source, const DataDirectory& target,
                          const NameTable& table, RunView& view, UnsyncedRecordFiles* files,
                          ZeroedFields* zeroed) {
    NewNumberMap map({});
    Status s = NewNumberMap::build(table, &map);
    if (!s) return s;

    // Both old files are checked before anything is written.
    RecordFileReader readers[2];
    for (int k = 0; k < 2; ++k) {
        s = readers[k].open(source.fs(), source.pathOf(passes[k].oldName), passes[k].kind);
        if (!s) return s;
    }

    // A writer that is not finished removes its partial file when it goes, so that a
    // failed run leaves no half of a new database behind.
    files->fs_ = &target.fs();
    ZeroedFields counted;
    std::int64_t* tallies[2] = {&counted.individual, &counted.marriage};
    for (int k = 0; k < 2; ++k) {
        s = rewriteFile(readers[k], target, passes[k], map, view, files->writers_[k], tallies[k]);
        if (s) continue;
        for (RecordFileWriter& writer : files->writers_) writer.abandon();
        return s;
    }
    if (zeroed) *zeroed = counted;
    return Status::ok();
}

Status UnsyncedRecordFiles::finish() {
    Status s = writers_[0].finish();
    if (!s) {
        for (RecordFileWriter& writer : writers_) writer.abandon();
        return s;
    }
    s = writers_[1].finish();
    if (s) return s;
    writers_[1].abandon();
    // INDIV2.NEW is finished by now: it is removed by hand, as half of a new database.
    Status removed = fs_->remove(writers_[0].path());
    if (!removed) return Status::ioError(s.message() + "; " + removed.message());
    return s;
}

}  // namespace tolmir
