#pragma once
// Rebuilding the name file: the table is reduced to the names still used, sorted once
// more, made sure to hold the root name, linked into a binary search tree of roughly even
// depth rooted at the root name, and written as NAME2.NEW.

#include <cstdint>

#include "db/data_directory.h"
#include "db/name_file_writer.h"
#include "pipeline/name_table.h"
#include "pipeline/run_view.h"
#include "support/control_block.h"
#include "util/status.h"

namespace tolmir {

// Announces "Clearing names no longer required" and keeps, in old-number order, the
// entries with a positive usageCount (renumbering gave the root name one): they become
// entries 1 to n. Answers n.
std::int32_t dropUnusedNames(NameTable& table, RunView& view);

// Announces "Alphabetizing the names" and sorts entries 1 to n by name (16 characters,
// a to z read as capitals, unsigned codes) in exactly the order a gapped insertion sort
// by diminishing halves (gaps n/2, n/4, ..., 1) leaves them, equal names included. Each
// pass costs n log n, never n squared. Progress is shown once per pass.
void sortNamesFinal(NameTable& table, std::int32_t n, RunView& view);

enum class RootSearch {
    found,   // *rootPosition is the root's position in 1 to n
    added,   // the root was absent: "Name" was added as entry n + 1 with number 1
    noRoom,  // the root was absent and no name was dropped: the run must end
};

// Announces "Developing new left and right links" and looks for the root name in entries
// 1 to n: the store's search, then the detailed search, each with its messages. When
// several entries are root names the one numbered 1 is taken. On `added`, *n has grown
// by one and the caller sorts again and searches again. On `noRoom` the notice has been
// shown (after a cleared screen).
RootSearch findRootName(ControlBlock& cb, NameTable& table, std::int32_t* n,
                        std::int32_t* rootPosition, RunView& view);

// Links the subtree rooted at position t over the range lo to hi (both may be positions
// already linked); links hold new name numbers.
void linkSubtree(NameTable& table, std::int32_t t, std::int32_t lo, std::int32_t hi);

// Entry n, which the halving never reaches, becomes the right child of entry n - 1
// unless it is the root.
void attachLastEntry(NameTable& table, std::int32_t n, std::int32_t rootPosition);

// linkSubtree(rootPosition, 1, n), then attachLastEntry.
void linkNames(NameTable& table, std::int32_t n, std::int32_t rootPosition);

// Announces "Writing the new NAME2.DAT file" and writes entries 1 to n through `writer`
// to `path` (the target directory's NAME2.NEW), each at the record of its newNumber, with
// progress, then the header for n names last, and syncs the file. Every newNumber must
// lie in 1 to n and occur once; any other table is refused as bad data before anything
// is written. On failure no file is left behind.
Status writeNameFile(NameFileWriter& writer, FileSystem& fs, const std::string& path,
                     const NameTable& table, std::int32_t n, RunView& view);

// The lines shown when the root name is absent and nothing could be dropped to make room.
std::vector<std::string> rootAbsentNotice();

}  // namespace tolmir
