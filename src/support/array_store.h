// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record array store: arrays of fixed-size records in expanded or conventional memory,
// stored and fetched whole by 0-based index. Parameters come from the ControlBlock; results
// are signed 16-bit: a handle, an index or 0 on success, a small negative code on failure.
//
// Storage is cut into units that never split a record: 64 KB segments of one contiguous
// conventional block, or 16 KB expanded pages under one expanded-memory handle.

#include <cstdint>

#include "support/control_block.h"

namespace tolmir {

// The handle of an array in the store: slot * 256 + (256 - slot) for slots 1 to 9, as
// createArray answers it (a negative answer is its failure code instead).
using ArrayHandle = std::int16_t;

constexpr int arraySlotCount = 10;  // slots 1 to 10; createArray hands out 1 to 9 only
constexpr std::int16_t conventionalMemory = 1;
constexpr std::int16_t expandedMemory = -1;

struct ArraySlot {
    std::uint16_t storageBase = 0;    // segment of the block, or the expanded handle; 0 = none
    std::uint16_t reservedUnits = 0;  // paragraphs or pages reserved
    std::int16_t memoryKind = 0;      // 0 free, 1 conventional, -1 expanded
    std::uint16_t elementSize = 0;    // 1 to 32768
    std::int32_t elementCount = 0;
    std::uint16_t perUnit = 0;  // records per segment or page
};

// Slot n is known as n * 256 + (256 - n): 511, 766, ..., 2551 for slot 9.
constexpr ArrayHandle arrayHandleForSlot(int slot) {
    return static_cast<std::int16_t>(slot * 256 + (256 - slot));
}
// The slot number of a valid handle, or 0: the negated low byte must equal the high byte,
// which must lie between 1 and 10.
int slotOfHandle(ArrayHandle handle);
// The slot of a valid handle (free or taken), or null.
const ArraySlot* arraySlot(ArrayHandle handle);

// Records per unit for a record size: 65536 / size per segment (65535 for size 1), or
// 16384 / size per expanded page.
std::uint16_t recordsPerSegment(std::uint16_t elementSize);
std::uint16_t recordsPerPage(std::uint16_t elementSize);

// Reads elementSize, memoryKind, elementCount. Fills every record with templateRecord.
// Result: the handle; -1 not enough memory (or a size that does not fit 32 bits, or more
// than 65535 paragraphs or pages); -2 elementSize 0 or above 32768, or memoryKind 0;
// -3 a mapping was refused while filling; -4 all nine slots in use.
ArrayHandle createArray(const void* templateRecord, ControlBlock& cb);

// 0; -1 invalid handle; -2 index at or beyond the count (nothing written or read);
// -3 expanded memory refused the mapping. On failure the record buffer is untouched.
std::int16_t putElement(ArrayHandle handle, std::int32_t& index, const void* record);
std::int16_t getElement(ArrayHandle handle, std::int32_t& index, void* record);

// The records of index first to last in order, a unit of storage at a time: visit gets
// each run of records that lie together, where they may be read and changed in place,
// with the index of its first. 0; -1 invalid handle; -2 first below 0, last below first
// or at or beyond the count (nothing visited); -3 expanded memory refused a mapping (the
// runs before it were visited).
using ElementRunVisitor = void (*)(void* context, std::int32_t first, std::int32_t count,
                                   std::uint8_t* records);
std::int16_t visitElementRuns(ArrayHandle handle, std::int32_t first, std::int32_t last,
                              ElementRunVisitor visit, void* context);

// Fills memoryKind, storageBase, elementCount, perUnit, elementSize, reservedUnits and
// reservedBytes from the slot: 0, or -1 for an invalid handle.
std::int16_t describeArray(ArrayHandle handle, ControlBlock& cb);

// Gives the array's storage back and frees its slot: 0, or -1 for an invalid handle.
std::int16_t releaseArray(ArrayHandle handle);
// Releases every array, then everything else still obtained from memory: program end.
void releaseAllArrays();

}  // namespace tolmir
