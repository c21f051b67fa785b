// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rewriting the individual and marriage files: INDIV2.DAT and MARR2.DAT are copied into
// INDIV2.NEW and MARR2.NEW with every name field of an ordinary record replaced by the
// new number of the name it names.

#include <cstdint>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "db/database_check.h"
#include "db/record_fields.h"
#include "db/record_file_reader.h"
#include "db/record_file_writer.h"
#include "pipeline/name_table.h"
#include "pipeline/run_view.h"
#include "rotation/new_set.h"
#include "util/status.h"

namespace tolmir {

// Old name number v (0 to N) to its new number; built once from a table in old-number
// order. Values above N map to 0.
class NewNumberMap {
  public:
    // Fails when entry i is not old name number i, or when its newNumber lies outside
    // 0 to N: no renumbering gives either.
    static Status build(const NameTable& table, NewNumberMap* map);
    explicit NewNumberMap(std::vector<std::uint16_t> newNumbers);

    std::uint16_t operator()(std::uint16_t oldNumber) const { return newNumbers_[oldNumber]; }
    // The new number of every two-byte number, as renumberRecord takes it.
    const std::uint16_t* table() const { return newNumbers_.data(); }
    // The largest number the map gives: no renumbered field holds more.
    std::uint16_t highest() const;
    // N, the highest old number that names a name.
    std::uint16_t nameCount() const { return nameCount_; }
    // Whether the old number lies above N, naming no name.
    bool isAboveCount(std::uint16_t oldNumber) const { return oldNumber > nameCount_; }

  private:
    // Index = old number, entry 0 = 0; every two-byte number has its place, so that no
    // field's lookup needs a test of its range.
    std::vector<std::uint16_t> newNumbers_;
    std::uint16_t nameCount_ = 0;
};

// One record in place: unchanged when marked "D"; otherwise every name field renumbered
// and every value group cleared by clearValueGroup. No other byte changes. Answers how
// many name fields named a number above N and so became 0.
int renumberRecord(RecordKind kind, const NewNumberMap& map, std::uint8_t* record);

// The name fields of ordinary records that named a number above the name count and were
// written as 0, per file: what a run repairs without being asked.
struct ZeroedFields {
    std::int64_t individual = 0;
    std::int64_t marriage = 0;
};

// The name fields of ordinary records that named each watched old number, per file, as
// the rewrite found them (index = old number, 0 to 65,535): how many fields a merge moved
// or a deletion cleared. Only the numbers the caller marks in `watched` are counted, so
// that a run with few changes pays little for them.
struct FieldUses {
    std::vector<std::uint8_t> watched;  // 1 for an old number to count
    std::vector<std::uint32_t> individual, marriage;
};

// Writes INDIV2.NEW, then MARR2.NEW, of `files` from INDIV2.DAT and MARR2.DAT of
// `source` (the same directory for a run in place), each announced with its title and
// showing progress per record. The table must be in old-number order with its final
// newNumbers. The header record and "D" records are copied byte for byte. The files are
// left complete but unsynced, so that the disk takes them in while the name file is
// rebuilt: files.finish() syncs them.
//
// *zeroed (when given) counts the name fields set to 0; written[0] and written[1] (when
// given) get what the writers saw of INDIV2.NEW and MARR2.NEW, for the check before the
// rotation (their size comes from the writers once finished). On any failure the set is
// abandoned, the .DAT files are untouched, and the Status names what failed.
Status rewriteRecordFiles(const DataDirectory& source, NewDatabaseSet& files,
                          const NameTable& table, RunView& view, ZeroedFields* zeroed = nullptr,
                          WrittenRecordFile* written = nullptr);

// The same from a map built before, touching neither the table nor the set's name file,
// in two steps, so that the rebuild of the names can start on another thread between
// them and go on while the records are written. Both steps run on the thread that shows
// the run, which alone calls `view`. On failure the set is left for the caller to
// abandon, once that other thread is done with it.
class RecordFilesRewrite {
  public:
    // Opens both old files and chooses the new files' names: from then on every operation
    // of the rewrite on the file system is one whose failure ends it. Nothing is shown or
    // written yet.
    Status open(const DataDirectory& source, NewDatabaseSet& files);
    // The rest, after a successful open().
    Status write(const NewNumberMap& map, RunView& view, ZeroedFields* zeroed,
                 WrittenRecordFile* written, FieldUses* uses = nullptr);

  private:
    NewDatabaseSet* files_ = nullptr;
    RecordFileReader readers_[2];
    std::string paths_[2];
};

}  // namespace tolmir
