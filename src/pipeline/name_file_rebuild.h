// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rebuilding the name file: the table is reduced to the names still used, sorted once
// more, made sure to hold the root name, linked into a binary search tree of roughly even
// depth rooted at the root name, and written as NAME2.NEW.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "db/name_file_writer.h"
#include "pipeline/name_table.h"
#include "pipeline/run_view.h"
#include "support/control_block.h"
#include "util/status.h"

namespace tolmir {

// A name of the new file while the file is rebuilt. The rebuild works on these in one
// flat vector, entry 0 unused so that positions count from 1 as in the table: sorting,
// linking and writing then never go through the store.
struct KeptName {
    std::array<std::uint8_t, 16> name{};  // blank padded
    std::int32_t newNumber = 0;
    std::int32_t leftLink = 0;   // new number of the left child; 0 = none
    std::int32_t rightLink = 0;  // new number of the right child; 0 = none
};
using KeptNames = std::vector<KeptName>;

// The number of names in `names` (positions 1 to n).
inline std::int32_t keptCount(const KeptNames& names) {
    return names.empty() ? 0 : static_cast<std::int32_t>(names.size()) - 1;
}

// Announces "Clearing names no longer required" and copies, in old-number order, the
// entries with a positive usageCount (renumbering gave the root name one) into *kept as
// its positions 1 to n, each read once and in order; the table is left as it is. Answers n.
std::int32_t dropUnusedNames(const NameTable& table, KeptNames* kept, RunView& view);

// Announces "Alphabetizing the names" and sorts positions 1 to n by name (16 characters,
// a to z read as capitals, unsigned codes) in exactly the order a gapped insertion sort
// by diminishing halves (gaps n/2, n/4, ..., 1) leaves them, equal names included. Each
// pass costs n log n, never n squared. Progress is shown once per pass.
void sortNamesFinal(KeptNames& names, RunView& view);

enum class RootSearch {
    found,   // *rootPosition is the root's position in 1 to n
    added,   // the root was absent: "Name" was added as position n + 1 with number 1
    noRoom,  // the root was absent and no name was dropped: the run must end
};

// Announces "Developing new left and right links" and looks for the root name in
// positions 1 to n: the search, then the detailed search, each with its messages. When
// several are root names the one numbered 1 is taken. `tableCount` is the count of the
// name table the names were kept from: with n names kept of as many there is no room to
// add the root. On `added`, n has grown by one and the caller sorts again and searches
// again. On `noRoom` the notice has been shown (after a cleared screen).
RootSearch findRootName(KeptNames& names, std::int32_t tableCount, std::int32_t* rootPosition,
                        RunView& view);

// Links the subtree rooted at position t over the range lo to hi (both may be positions
// already linked); links hold new name numbers.
void linkSubtree(KeptNames& names, std::int32_t t, std::int32_t lo, std::int32_t hi);

// Position n, which the halving never reaches, becomes the right child of position n - 1
// unless it is the root.
void attachLastEntry(KeptNames& names, std::int32_t rootPosition);

// linkSubtree(rootPosition, 1, n), then attachLastEntry.
void linkNames(KeptNames& names, std::int32_t rootPosition);

// Announces "Writing the new NAME2.DAT file" and writes positions 1 to n through `writer`
// to `path` (the target directory's NAME2.NEW), each at the record of its newNumber, with
// progress, the header for n names first, and syncs the file, summed as it was written
// (NameFileWriter::contentSum). Every newNumber must
// lie in 1 to n and occur once; any other set is refused as bad data before anything is
// written. On failure no file is left behind.
// The file is created with the access of `like` (FileSystem::create).
Status writeNameFile(NameFileWriter& writer, FileSystem& fs, const std::string& path,
                     const KeptNames& names, RunView& view, const FileAccess& like = FileAccess());

// The lines shown when the root name is absent and nothing could be dropped to make room.
std::vector<std::string> rootAbsentNotice();

}  // namespace tolmir
