// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sorting an index range of a record array by a key inside the records, searching a range
// for the first record with an equal key, and removing records from a range. Parameters
// come from the ControlBlock (arrayHandle, firstIndex, lastIndex, keyPosition, keyLength,
// keyType, descending, exactCase, removeCount); a caller sets them right before each call.
//
// The sort is a quicksort with an explicit stack, falling back to a comb sort; it is not
// stable, and the order in which it leaves equal keys is part of its contract.

#include <cstdint>

#include "support/control_block.h"

namespace tolmir {

constexpr std::int16_t integerKey = 0;
constexpr std::int16_t floatingKey = 1;
constexpr std::int16_t textKey = 2;

struct SortKey {
    std::uint32_t offset = 0;  // 0-based byte offset of the key in the record
    std::uint32_t length = 0;  // bytes
    std::int16_t type = integerKey;
    bool exactCase = false;   // text: false folds A-Z to a-z
    bool descending = false;  // exchanges the answers
};

// The key the ControlBlock describes for records of elementSize bytes: 0, or -1 when the
// type and length cannot be compared or the key does not lie inside the record.
std::int16_t sortKeyFor(const ControlBlock& cb, std::uint32_t elementSize, SortKey* key);

// Compares the keys of two records (pointers to the records' first bytes): negative when
// a comes first, 0 equal, positive when b comes first. Integers are signed little-endian;
// floating-point keys compare as signed integers of their width, reversed when both are
// negative; text compares unsigned bytes.
int compareKeys(const std::uint8_t* a, const std::uint8_t* b, const SortKey& key);

// 0 sorted; -1 invalid handle, no page frame, or an unusable key; -3 expanded memory
// refused a mapping (the range is left partly sorted); -4 lastIndex below firstIndex.
std::int16_t sortArray(ControlBlock& cb);

// The index of the first record in first..last whose key equals keyRecord's key (read at
// the same offset); -2 none; -1, -3 and -4 as sortArray. descending is ignored.
std::int32_t findElement(const void* keyRecord, ControlBlock& cb);

// Removes removeCount records at firstIndex from the range: the records after them move
// down, the last ones of the range keep their old contents. 0; -1 invalid handle or no page
// frame; -3 a mapping was refused; -4 lastIndex below firstIndex, or nothing can move (the
// last record of the range, or a negative removeCount). `record` is not used.
std::int16_t deleteElements(const void* record, ControlBlock& cb);

}  // namespace tolmir
