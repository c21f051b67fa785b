// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/array_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/memory_emulation.h"
#include "testing/store_test.h"

namespace tolmir {
namespace {

class ArrayStoreTest : public testing::StoreTest {
  protected:
    // The casts to 16 bits turn 32769 and 65535 into negative sizes, and that is what createArray
    // gets to see. The zero template has at least one byte, so its buffer is never empty, even for
    // size 0.
    std::int16_t create(std::int32_t size, std::int32_t count, std::int16_t kind,
                        const void* templ = nullptr) {
        std::vector<std::uint8_t> zero(static_cast<std::size_t>(size > 0 ? size : 1));
        cb.elementSize = static_cast<std::int16_t>(size);
        cb.elementCount = count;
        cb.memoryKind = kind;
        return createArray(templ != nullptr ? templ : zero.data(), cb);
    }

    ControlBlock cb;
};

// The high byte is the slot and the low byte is 256 minus the slot: slot 2 gives 2 * 256 + 254 =
// 766. The two bytes check each other, so a stray number is seldom taken for a handle.
TEST_F(ArrayStoreTest, HandlesEncodeTheSlotInBothBytes) {
    const struct {
        int slot;
        std::int16_t handle;
    } cases[] = {{1, 511}, {2, 766}, {9, 2551}};
    for (const auto& c : cases) EXPECT_EQ(arrayHandleForSlot(c.slot), c.handle);

    // Created arrays take slots 1, 2, ... in turn.
    EXPECT_EQ(create(4, 1, expandedMemory), 511);
    EXPECT_EQ(create(4, 1, conventionalMemory), 766);

    // 512 and 767 have slot 2 in the high byte but the wrong low byte, 255 would be slot 0, and
    // 3061 is well formed but its slot is too high.
    const std::int16_t invalid[] = {0, 512, -1, 255, 3061 /* slot 11 */, 767};
    for (std::int16_t bad : invalid) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(slotOfHandle(bad), 0);
        std::int32_t index = 0;
        std::uint8_t record[4] = {};
        EXPECT_EQ(getElement(bad, index, record), -1);
        EXPECT_EQ(putElement(bad, index, record), -1);
        EXPECT_EQ(describeArray(bad, cb), -1);
        EXPECT_EQ(releaseArray(bad), -1);
    }
    // Slot 10 still encodes and decodes, although no more than nine arrays can be in use at a
    // time.
    EXPECT_EQ(slotOfHandle(arrayHandleForSlot(10)), 10);
}

TEST_F(ArrayStoreTest, TenthArrayIsRefused) {
    for (int n = 1; n <= 9; ++n) ASSERT_EQ(create(8, 10, expandedMemory), arrayHandleForSlot(n));
    EXPECT_EQ(create(8, 10, expandedMemory), -4);
    EXPECT_EQ(create(8, 10, conventionalMemory), -4);

    // A released slot is handed out again.
    ASSERT_EQ(releaseArray(arrayHandleForSlot(4)), 0);
    EXPECT_EQ(create(8, 10, conventionalMemory), arrayHandleForSlot(4));
}

TEST_F(ArrayStoreTest, CreationFailuresAnswerTheirCodesAndKeepNothing) {
    // The products decide most cases: 32 * 200000000 is 6.4 billion and exceeds 32 bits; 65536
    // records of 38 bytes need more than 150000 paragraphs; 65536 records of 16384 bytes need a
    // page each, one over the limit. Bad sizes and kinds answer -2, amounts that cannot be
    // provided -1.
    const struct {
        const char* what;
        std::int32_t size;
        std::int32_t count;
        std::int16_t kind;
        std::int16_t expected;
    } cases[] = {
        {"size 0", 0, 10, conventionalMemory, -2},
        {"size 32769", 32769, 10, conventionalMemory, -2},
        {"size 65535", 65535, 10, expandedMemory, -2},
        {"memory kind 0", 38, 10, 0, -2},
        {"size times count beyond 32 bits", 32, 200000000, expandedMemory, -1},
        {"more than 65535 paragraphs", 38, 65536, conventionalMemory, -1},
        {"more than 65535 pages", 16384, 65536, expandedMemory, -1},
        {"negative count", 4, -1, conventionalMemory, -1},
        {"record larger than a page", 20000, 2, expandedMemory, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(create(c.size, c.count, c.kind), c.expected);
        EXPECT_EQ(expandedHandlesInUse(), 0);
        EXPECT_EQ(conventionalBlocksInUse(), 0);
    }
    // No slot was used up by the failures.
    EXPECT_EQ(create(38, 1, expandedMemory), 511);
}

TEST_F(ArrayStoreTest, LackOfMemoryAnswersMinusOne) {
    setExpandedManagerPresent(false);
    EXPECT_EQ(create(38, 100, expandedMemory), -1);
    setExpandedManagerPresent(true);
    // A page holds 16384 / 38 = 431 records, so 8501 records need 20 pages and a budget of 19 is
    // just too small.
    setExpandedBudget(19);
    EXPECT_EQ(create(38, 8501, expandedMemory), -1);
    setExpandedBudget(20);
    EXPECT_GT(create(38, 8501, expandedMemory), 0);

    // Four full segments of 1724 records take 4 * 4096 = 16384 paragraphs; the remaining 1605
    // records are 60990 bytes, or 3812 paragraphs. That makes 20196, and one extra paragraph is
    // requested.
    setConventionalBudget(20196);  // one paragraph short of what is requested
    EXPECT_EQ(create(38, 8501, conventionalMemory), -1);
    setConventionalBudget(20197);
    EXPECT_GT(create(38, 8501, conventionalMemory), 0);
}

TEST_F(ArrayStoreTest, HeapGivesMemoryBackForOneRetry) {
    // Nothing is free outside the heap, so the first attempt must fail. Nine records of 16 bytes
    // take 9 paragraphs and one more is requested; those 160 bytes are what the heap gives up,
    // which leaves it at 0.
    setConventionalBudget(0);
    setHeapFreeBytes(16 * 10);  // enough for ten records of 16 bytes and the extra paragraph
    EXPECT_EQ(create(16, 9, conventionalMemory), 511);
    EXPECT_EQ(heapFreeBytes(), 0);

    setHeapFreeBytes(16);
    EXPECT_EQ(create(16, 9, conventionalMemory), -1);  // the heap has too little to give

    // The heap now has plenty to give, so the unchanged free count shows that no retry was made.
    setHeapFreeBytes(16 * 100);
    setConventionalChainDamaged(true);
    EXPECT_EQ(create(16, 9, conventionalMemory), -1);  // a damaged chain is final
    EXPECT_EQ(heapFreeBytes(), 16 * 100);
}

TEST_F(ArrayStoreTest, RefusedMappingWhileFillingReleasesEverything) {
    // Creation copies the template into every record and so has to map each page; the failure
    // comes with the pages already allocated, and they must all go back.
    failMappingsFrom(3);  // the third of the 20 pages
    EXPECT_EQ(create(38, 8501, expandedMemory), -3);
    EXPECT_EQ(expandedHandlesInUse(), 0);
    EXPECT_EQ(expandedFreePages(), defaultExpandedPages);
    failMappingsFrom(0);
    EXPECT_EQ(create(38, 8501, expandedMemory), 511);
}

TEST_F(ArrayStoreTest, DescribeGivesTheLayoutOfEightThousandFiveHundredOneNames) {
    // perUnit counts records to a page or to a segment, while units counts pages or paragraphs;
    // bytes is units times 16384 or 16.
    const struct {
        std::int16_t kind;
        std::int16_t perUnit;
        std::int16_t units;
        std::int32_t bytes;
    } cases[] = {{expandedMemory, 431, 20, 20 * 16384},
                 {conventionalMemory, 1724, 20196, 20196 * 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::int16_t handle = create(38, 8501, c.kind);
        ASSERT_GT(handle, 0);
        // A separate block, so the values checked come from describeArray and are not left over
        // from create.
        ControlBlock d;
        ASSERT_EQ(describeArray(handle, d), 0);
        EXPECT_EQ(d.memoryKind, c.kind);
        EXPECT_EQ(d.elementSize, 38);
        EXPECT_EQ(d.elementCount, 8501);
        EXPECT_EQ(d.perUnit, c.perUnit);
        EXPECT_EQ(d.reservedUnits, c.units);
        EXPECT_EQ(d.reservedBytes, c.bytes);
        EXPECT_NE(d.storageBase, 0);
        releaseArray(handle);
    }
}

TEST_F(ArrayStoreTest, UnitsForOtherRecordSizes) {
    // One-byte records would give 65536 to a segment, but the answer is 65535, the largest number
    // that fits in 16 unsigned bits.
    EXPECT_EQ(recordsPerSegment(1), 65535);
    EXPECT_EQ(recordsPerSegment(32768), 2);
    EXPECT_EQ(recordsPerPage(1), 16384);
    EXPECT_EQ(recordsPerPage(16384), 1);

    // The largest record size fits conventional memory, two to a segment.
    const std::int16_t handle = create(32768, 3, conventionalMemory);
    ASSERT_GT(handle, 0);
    ControlBlock d;
    describeArray(handle, d);
    EXPECT_EQ(d.perUnit, 2);
    // Two records fill a segment of 4096 paragraphs, and the third takes 32768 / 16 = 2048 more.
    EXPECT_EQ(d.reservedUnits, 4096 + 2048);
}

// Records are stored across every page and segment boundary and come back unchanged.
TEST_F(ArrayStoreTest, RecordsRoundTripAcrossUnits) {
    for (std::int16_t kind : {expandedMemory, conventionalMemory}) {
        SCOPED_TRACE(kind);
        const std::int32_t count = 5000;  // 12 pages, 3 segments of 38-byte records
        std::uint8_t templ[38];
        std::memset(templ, 0xAB, sizeof templ);
        const std::int16_t handle = create(38, count, kind, templ);
        ASSERT_GT(handle, 0);
        std::uint8_t record[38];
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t index = i;
            ASSERT_EQ(getElement(handle, index, record), 0);
            ASSERT_EQ(std::memcmp(record, templ, 38), 0) << i;
        }
        // Only even records are rewritten, with bytes that depend on both record and position. The
        // odd ones between them must keep 0xAB, which would show a store that spills into a
        // neighbour.
        for (std::int32_t i = 0; i < count; i += 2) {
            for (int b = 0; b < 38; ++b) record[b] = static_cast<std::uint8_t>(i * 7 + b);
            std::int32_t index = i;
            ASSERT_EQ(putElement(handle, index, record), 0);
        }
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t index = i;
            ASSERT_EQ(getElement(handle, index, record), 0);
            for (int b = 0; b < 38; ++b) {
                const auto want = i % 2 == 0 ? static_cast<std::uint8_t>(i * 7 + b) : 0xAB;
                ASSERT_EQ(record[b], want) << "record " << i << " byte " << b;
            }
        }
        releaseArray(handle);
    }
}

TEST_F(ArrayStoreTest, IndexOutsideTheArrayTouchesNothing) {
    const std::int16_t handle = create(8, 10, expandedMemory);
    ASSERT_GT(handle, 0);
    std::uint8_t record[8];
    // Valid indexes are 0 to 9, so 10 is the first one outside. The largest value times the record
    // size no longer fits in 32 bits and must be refused before an offset is worked out from it.
    for (std::int32_t bad : {10, 11, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(bad);
        // The pattern differs from the stored zeros, so a refused fetch that still copied
        // something would show.
        std::memset(record, 0x5A, sizeof record);
        std::int32_t index = bad;
        EXPECT_EQ(getElement(handle, index, record), -2);
        for (std::uint8_t b : record) EXPECT_EQ(b, 0x5A);
        EXPECT_EQ(putElement(handle, index, record), -2);
    }
    std::int32_t last = 9;
    EXPECT_EQ(getElement(handle, last, record), 0);
    for (std::uint8_t b : record) EXPECT_EQ(b, 0);
}

TEST_F(ArrayStoreTest, RefusedMappingOnStoreAndFetch) {
    const std::int16_t handle = create(8, 10, expandedMemory);
    ASSERT_GT(handle, 0);
    // Refusal starts with the very next mapping, so the store and the fetch both fail although the
    // index is valid.
    failMappingsFrom(1);
    std::uint8_t record[8];
    std::memset(record, 0x5A, sizeof record);
    std::int32_t index = 3;
    EXPECT_EQ(getElement(handle, index, record), -3);
    for (std::uint8_t b : record) EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(putElement(handle, index, record), -3);
    failMappingsFrom(0);
    EXPECT_EQ(getElement(handle, index, record), 0);
    for (std::uint8_t b : record) EXPECT_EQ(b, 0);  // the refused store wrote nothing
}

TEST_F(ArrayStoreTest, ReleaseGivesTheMemoryBack) {
    const std::int16_t e = create(38, 8501, expandedMemory);
    const std::int16_t c = create(38, 100, conventionalMemory);
    ASSERT_GT(e, 0);
    ASSERT_GT(c, 0);
    EXPECT_EQ(expandedFreePages(), defaultExpandedPages - 20);
    EXPECT_EQ(releaseArray(e), 0);
    EXPECT_EQ(expandedFreePages(), defaultExpandedPages);
    ControlBlock d;
    EXPECT_EQ(describeArray(e, d), 0);  // a free slot describes as empty
    EXPECT_EQ(d.memoryKind, 0);
    EXPECT_EQ(d.elementCount, 0);
    // The conventional array is still in use up to here, so its paragraphs come back through this
    // call.
    releaseAllArrays();
    EXPECT_EQ(conventionalFreeParagraphs(), defaultConventionalParagraphs);
}

// A visit reaches every record of the range once, in order, in runs that never cross a
// unit of storage, and what it changes is what getElement reads afterwards.
TEST_F(ArrayStoreTest, VisitingRunsReachesEachRecordOnceAndInPlace) {
    struct Seen {
        std::vector<std::int32_t> indexes;
        std::vector<std::int32_t> runs;
    };
    // The lambda captures nothing; what it collects travels through the context pointer, which
    // must point to a Seen for as long as the visit runs.
    const ElementRunVisitor visit = [](void* context, std::int32_t first, std::int32_t count,
                                       std::uint8_t* records) {
        auto& seen = *static_cast<Seen*>(context);
        seen.runs.push_back(count);
        for (std::int32_t k = 0; k < count; ++k) {
            seen.indexes.push_back(first + k);
            std::int32_t value = (first + k) * 3;
            // The records of a run lie side by side, so record k starts k * 38 bytes in. Writing
            // here changes the array itself, with no putElement needed.
            std::memcpy(records + std::size_t(k) * 38, &value, 4);
        }
    };
    for (std::int16_t kind : {expandedMemory, conventionalMemory}) {
        SCOPED_TRACE(kind);
        const std::int16_t handle = create(38, 3000, kind);
        const std::int32_t perUnit = kind == expandedMemory ? 431 : 1724;
        Seen seen;
        ASSERT_EQ(visitElementRuns(handle, 5, 2999, visit, &seen), 0);
        ASSERT_EQ(seen.indexes.size(), 2995u);
        for (std::size_t k = 0; k < seen.indexes.size(); ++k)
            EXPECT_EQ(seen.indexes[k], std::int32_t(k) + 5);
        // Starting at record 5, the first run ends with its unit: 431 - 5 = 426 records in a page,
        // or 1724 - 5 = 1719 in a segment.
        EXPECT_EQ(seen.runs.front(), perUnit - 5);
        // These are the records on both sides of the range's start and of the first unit boundary,
        // and the last one. Records 0 and 4 lie before the range and must still be zero.
        for (std::int32_t index : {0, 4, 5, perUnit - 1, perUnit, 2999}) {
            std::uint8_t record[38];
            std::int32_t i = index;
            ASSERT_EQ(getElement(handle, i, record), 0);
            std::int32_t value = -1;
            std::memcpy(&value, record, 4);
            EXPECT_EQ(value, index < 5 ? 0 : index * 3);
        }
        // A start below 0, an end before the start and an end one past the last record are refused
        // before the visitor is called even once.
        for (const auto& [first, last] : {std::pair{-1, 3}, {4, 3}, {0, 3000}}) {
            Seen none;
            EXPECT_EQ(visitElementRuns(handle, first, last, visit, &none), -2);
            EXPECT_TRUE(none.runs.empty());
        }
        EXPECT_EQ(releaseArray(handle), 0);
    }
    const std::int16_t handle = create(38, 3000, expandedMemory);
    Seen seen;
    // 512 is no valid handle, so the visitor is not called and seen stays empty for the check at
    // the end.
    EXPECT_EQ(visitElementRuns(511 + 1, 0, 1, visit, &seen), -1);
    failMappingsFrom(3);  // the third page
    EXPECT_EQ(visitElementRuns(handle, 0, 2999, visit, &seen), -3);
    failMappingsFrom(0);
    // Two pages of 431 records were visited before the third was refused. A failed visit therefore
    // does not undo the runs already handed out.
    EXPECT_EQ(seen.runs, (std::vector<std::int32_t>{431, 431}));
}

}  // namespace
}  // namespace tolmir
