// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/array_store.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "support/library_error.h"
#include "support/memory_emulation.h"

namespace tolmir {
namespace {

constexpr std::uint32_t maxElementSize = 32768;
constexpr std::uint64_t maxReservation = 65535;  // paragraphs or pages: a 16-bit count
constexpr std::uint32_t segmentBytes = 65536;
constexpr std::uint32_t paragraphsPerSegment = segmentBytes / paragraphBytes;

// One entry more than there are slots, so that slot numbers index the table directly; no valid
// handle leads to entry 0. The entries start zeroed, which marks them free.
std::array<ArraySlot, arraySlotCount + 1>& slots() {
    static std::array<ArraySlot, arraySlotCount + 1> table{};
    return table;
}

// Records the code for the library and hands it back, so a caller can return it in one step.
// Successful calls leave the recorded code as it was.
std::int16_t fail(std::int16_t code) {
    libraryErrorCode() = code;
    return code;
}

// The memory kind decides which release call understands storageBase, so the slot is cleared only
// afterwards. A free slot has base 0 and passes through unchanged.
void freeStorage(ArraySlot& slot) {
    if (slot.storageBase != 0) {
        if (slot.memoryKind == expandedMemory) {
            releaseExpanded(static_cast<std::int16_t>(slot.storageBase));
        } else {
            releaseConventional(slot.storageBase);
        }
    }
    slot = ArraySlot{};
}

// The address of record `index` (already checked against the count); null when expanded
// memory refuses to map its page into physical page 0.
std::uint8_t* recordAddress(const ArraySlot& slot, std::uint32_t index) {
    // With 100-byte records in conventional memory a segment holds 655. Index 1000 is then unit 1,
    // record 345, offset 34500, which is 100036 bytes into the block.
    const std::uint32_t unit = index / slot.perUnit;
    const std::uint32_t offset = (index % slot.perUnit) * slot.elementSize;
    if (slot.memoryKind == expandedMemory) {
        if (!mapExpandedPage(static_cast<std::int16_t>(slot.storageBase),
                             static_cast<std::uint16_t>(unit), 0)) {
            return nullptr;
        }
        return expandedFrame(0) + offset;
    }
    return conventionalBlock(slot.storageBase) + std::size_t{unit} * segmentBytes + offset;
}

ConventionalResult reserveConventional(std::uint32_t paragraphs, std::uint16_t* segment) {
    ConventionalResult r = allocateConventional(paragraphs, segment);
    if (r == ConventionalResult::lackOfMemory) {
        // The heap may hold the memory the system lacks: have it give that much back once.
        const std::int64_t bytes = std::int64_t{paragraphs} * paragraphBytes;
        if (bytes <= heapFreeBytes() && heapGiveBack(static_cast<std::int32_t>(bytes))) {
            r = allocateConventional(paragraphs, segment);
        }
    }
    return r;
}

// Copies the template into every record, unit by unit: 0 or -3.
std::int16_t fillWithTemplate(const ArraySlot& slot, const void* templateRecord) {
    const std::uint32_t count = static_cast<std::uint32_t>(slot.elementCount);
    // Steps by whole units, so an expanded page is mapped once and not for each record. The last
    // unit may be partly filled, and an array without records succeeds without mapping anything.
    for (std::uint32_t first = 0; first < count; first += slot.perUnit) {
        std::uint8_t* unit = recordAddress(slot, first);
        if (unit == nullptr) return -3;
        const std::uint32_t n = count - first < slot.perUnit ? count - first : slot.perUnit;
        for (std::uint32_t k = 0; k < n; ++k) {
            std::memcpy(unit + std::size_t{k} * slot.elementSize, templateRecord, slot.elementSize);
        }
    }
    return 0;
}

}  // namespace

int slotOfHandle(ArrayHandle handle) {
    const auto word = static_cast<std::uint16_t>(handle);
    const int high = word >> 8;
    const int low = word & 0xFF;
    // Handle 766 has high byte 2 and low byte 254, and 256 - 254 = 2 makes it slot 2. The failure
    // codes -1 to -4 have high byte 255 and never match, so a failed createArray result is refused
    // as a handle.
    if (((256 - low) & 0xFF) != high || high < 1 || high > arraySlotCount) return 0;
    return high;
}

const ArraySlot* arraySlot(ArrayHandle handle) {
    const int n = slotOfHandle(handle);
    return n == 0 ? nullptr : &slots()[n];
}

std::uint16_t recordsPerSegment(std::uint16_t elementSize) {
    // 65536 records would not fit the 16-bit result, so one-byte records leave the last byte of
    // each segment unused. This also keeps a size of 0 out of the division.
    if (elementSize <= 1) return 65535;
    return static_cast<std::uint16_t>(segmentBytes / elementSize);
}

std::uint16_t recordsPerPage(std::uint16_t elementSize) {
    if (elementSize == 0) return 0;
    return static_cast<std::uint16_t>(expandedPageBytes / elementSize);
}

ArrayHandle createArray(const void* templateRecord, ControlBlock& cb) {
    int n = 1;
    while (n < arraySlotCount && slots()[n].memoryKind != 0) ++n;
    if (n == arraySlotCount) return fail(-4);
    ArraySlot& slot = slots()[n];
    slot = ArraySlot{};

    // Read as unsigned, because the largest size, 32768, is held as -32768 in the signed field.
    const std::uint32_t size = static_cast<std::uint16_t>(cb.elementSize);
    if (size < 1 || size > maxElementSize) return fail(-2);
    if (cb.memoryKind == 0) return fail(-2);
    // A negative count turns into at least 2147483648 here, which is more than either kind of
    // memory can reserve, so it ends in -1.
    const std::uint64_t count = static_cast<std::uint32_t>(cb.elementCount);
    if (count * size > 0xFFFFFFFFu) return fail(-1);

    // Built apart from the table and stored only once the memory is reserved, so the failures
    // before that leave the slot free.
    ArraySlot made;
    made.elementSize = static_cast<std::uint16_t>(size);
    made.elementCount = cb.elementCount;
    if (cb.memoryKind > 0) {
        made.perUnit = recordsPerSegment(made.elementSize);
        // Full segments count whole and the remainder is rounded up to paragraphs. For 1000
        // records of 100 bytes that is 4096 + (34500 + 15) / 16 = 4096 + 2157 = 6253.
        const std::uint64_t paragraphs =
            count / made.perUnit * paragraphsPerSegment +
            ((count % made.perUnit) * size + paragraphBytes - 1) / paragraphBytes;
        if (paragraphs > maxReservation) return fail(-1);
        std::uint16_t segment = 0;
        // One paragraph more than the records need, as the system is asked for.
        if (reserveConventional(static_cast<std::uint32_t>(paragraphs) + 1, &segment) !=
            ConventionalResult::ok) {
            return fail(-1);
        }
        made.memoryKind = conventionalMemory;
        made.storageBase = segment;
        made.reservedUnits = static_cast<std::uint16_t>(paragraphs);
    } else {
        made.perUnit = recordsPerPage(made.elementSize);
        // A record larger than a page cannot lie within one; conventional memory can hold it.
        if (made.perUnit == 0) return fail(-1);
        // Rounded up to whole pages: 1000 records of 100 bytes, at 163 to a page, take 7.
        const std::uint64_t pages = (count + made.perUnit - 1) / made.perUnit;
        if (pages > maxReservation) return fail(-1);
        std::int16_t emsHandle = 0;
        if (allocateExpanded(static_cast<std::uint16_t>(pages), &emsHandle) != ExpandedResult::ok) {
            return fail(-1);
        }
        made.memoryKind = expandedMemory;
        made.storageBase = static_cast<std::uint16_t>(emsHandle);
        made.reservedUnits = static_cast<std::uint16_t>(pages);
    }
    slot = made;

    if (fillWithTemplate(slot, templateRecord) != 0) {
        freeStorage(slot);
        return fail(-3);
    }
    return arrayHandleForSlot(n);
}

std::int16_t putElement(ArrayHandle handle, std::int32_t& index, const void* record) {
    const int n = slotOfHandle(handle);
    if (n == 0) return fail(-1);
    const ArraySlot& slot = slots()[n];
    const auto i = static_cast<std::uint32_t>(index);
    // As unsigned numbers, negative indexes also fall beyond the count. A free slot has count 0,
    // so a well-formed handle to it gives -2 and not -1.
    if (i >= static_cast<std::uint32_t>(slot.elementCount)) return fail(-2);
    std::uint8_t* at = recordAddress(slot, i);
    if (at == nullptr) return fail(-3);
    std::memcpy(at, record, slot.elementSize);
    return 0;
}

std::int16_t getElement(ArrayHandle handle, std::int32_t& index, void* record) {
    const int n = slotOfHandle(handle);
    if (n == 0) return fail(-1);
    const ArraySlot& slot = slots()[n];
    const auto i = static_cast<std::uint32_t>(index);
    // The same checks as in putElement, all made before the copy, so `record` changes only on
    // success.
    if (i >= static_cast<std::uint32_t>(slot.elementCount)) return fail(-2);
    const std::uint8_t* at = recordAddress(slot, i);
    if (at == nullptr) return fail(-3);
    std::memcpy(record, at, slot.elementSize);
    return 0;
}

// For expanded memory the pointer given to `visit` holds only during that call, since the next run
// maps another page. A visitor that itself reads or writes an expanded array would also replace
// the mapped page.
std::int16_t visitElementRuns(ArrayHandle handle, std::int32_t first, std::int32_t last,
                              ElementRunVisitor visit, void* context) {
    const int n = slotOfHandle(handle);
    if (n == 0) return fail(-1);
    const ArraySlot& slot = slots()[n];
    if (first < 0 || last < first || last >= slot.elementCount) return fail(-2);
    for (std::int32_t i = first; i <= last;) {
        std::uint8_t* at = recordAddress(slot, static_cast<std::uint32_t>(i));
        if (at == nullptr) return fail(-3);
        // A run ends with its unit or with `last`. At 163 records per page, 160 to 400 is visited
        // as 160-162, 163-325 and 326-400.
        const std::int32_t unitLeft = slot.perUnit - i % slot.perUnit;
        const std::int32_t count = std::min(unitLeft, last - i + 1);
        visit(context, i, count, at);
        i += count;
    }
    return 0;
}

std::int16_t describeArray(ArrayHandle handle, ControlBlock& cb) {
    const ArraySlot* slot = arraySlot(handle);
    if (slot == nullptr) return fail(-1);
    cb.memoryKind = slot->memoryKind;
    cb.storageBase = static_cast<std::int16_t>(slot->storageBase);
    cb.elementCount = slot->elementCount;
    // The unsigned 16-bit values keep their bits in signed fields, so 65535 records per segment
    // read as -1 unless cast back.
    cb.perUnit = static_cast<std::int16_t>(slot->perUnit);
    cb.elementSize = static_cast<std::int16_t>(slot->elementSize);
    cb.reservedUnits = static_cast<std::int16_t>(slot->reservedUnits);
    const std::int32_t unitBytes =
        slot->memoryKind == expandedMemory ? expandedPageBytes : paragraphBytes;
    cb.reservedBytes = std::int32_t{slot->reservedUnits} * unitBytes;
    return 0;
}

// Releasing a slot that is already free also gives 0. A later createArray can reuse the slot and
// answer the same handle, so an old copy of the handle would then reach the new array.
std::int16_t releaseArray(ArrayHandle handle) {
    const int n = slotOfHandle(handle);
    if (n == 0) return fail(-1);
    freeStorage(slots()[n]);
    return 0;
}

void releaseAllArrays() {
    // The slots go first, while their storage is still reserved, and are left empty before the
    // remaining memory is given back.
    for (int n = 1; n <= arraySlotCount; ++n) freeStorage(slots()[n]);
    releaseAllMemory();
}

}  // namespace tolmir
