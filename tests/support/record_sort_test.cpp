// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/array_store.h"
#include "support/memory_emulation.h"
#include "testing/store_test.h"

namespace tolmir {
namespace {

using Record = std::vector<std::uint8_t>;

class RecordSortTest : public testing::StoreTest {
  protected:
    // An array holding `records` (all of one size) in the given kind of memory.
    std::int16_t makeArray(const std::vector<Record>& records, std::int16_t kind = expandedMemory) {
        const Record zero(records.at(0).size());
        ControlBlock c;
        c.elementSize = static_cast<std::int16_t>(zero.size());
        c.elementCount = static_cast<std::int32_t>(records.size());
        c.memoryKind = kind;
        const std::int16_t handle = createArray(zero.data(), c);
        EXPECT_GT(handle, 0);
        for (std::int32_t i = 0; i < c.elementCount; ++i) {
            std::int32_t index = i;
            EXPECT_EQ(putElement(handle, index, records[std::size_t(i)].data()), 0);
        }
        return handle;
    }

    std::vector<Record> contents(std::int16_t handle) {
        ControlBlock d;
        describeArray(handle, d);
        std::vector<Record> out;
        for (std::int32_t i = 0; i < d.elementCount; ++i) {
            Record r(static_cast<std::uint16_t>(d.elementSize));
            std::int32_t index = i;
            EXPECT_EQ(getElement(handle, index, r.data()), 0);
            out.push_back(r);
        }
        return out;
    }

    void setKey(std::int16_t handle, std::int16_t type, std::int16_t position, std::int16_t length,
                std::int32_t first = 0, std::int32_t last = 0x7FFFFFFF) {
        cb.arrayHandle = handle;
        cb.keyType = type;
        cb.keyPosition = position;
        cb.keyLength = length;
        cb.firstIndex = first;
        cb.lastIndex = last;
        cb.descending = 0;
        cb.exactCase = 0;
    }

    ControlBlock cb;
};

// Records of 4 bytes: a 16-bit key and a tag letter that tells equal keys apart.
Record keyed(std::int16_t key, char tag) {
    Record r(4, 0);
    std::memcpy(r.data(), &key, 2);
    r[2] = static_cast<std::uint8_t>(tag);
    return r;
}

std::string tags(const std::vector<Record>& records) {
    std::string out;
    for (const Record& r : records) {
        std::int16_t key;
        std::memcpy(&key, r.data(), 2);
        out += std::to_string(key) + static_cast<char>(r[2]) + " ";
    }
    return out;
}

Record text(const std::string& s, std::size_t size = 16) {
    Record r(size, ' ');
    std::memcpy(r.data(), s.data(), std::min(s.size(), size));
    return r;
}

std::string lowered(const Record& r, std::size_t offset, std::size_t length) {
    std::string s(r.begin() + long(offset), r.begin() + long(offset + length));
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// --- Sorting random data, checked against an order computed independently ---

template <typename T>
T readAt(const Record& r, std::size_t offset) {
    T v;
    std::memcpy(&v, r.data() + offset, sizeof v);
    return v;
}

struct SortCase {
    const char* what;
    std::int16_t type;
    std::int16_t position;  // 1-based
    std::int16_t length;
    std::int16_t descending;
    std::int16_t exactCase;
    std::int16_t kind;
};

// The key of a record as a value whose natural order is the order the sort must give.
std::string referenceKey(const Record& r, const SortCase& c) {
    const std::size_t off = std::size_t(c.position - 1);
    char buffer[64];
    switch (c.type) {
        case integerKey:
            if (c.length == 2) return std::to_string(readAt<std::int16_t>(r, off));
            if (c.length == 4) return std::to_string(readAt<std::int32_t>(r, off));
            return std::to_string(readAt<std::int64_t>(r, off));
        case floatingKey:
            if (c.length == 4) {
                std::snprintf(buffer, sizeof buffer, "%a", double(readAt<float>(r, off)));
            } else {
                std::snprintf(buffer, sizeof buffer, "%a", readAt<double>(r, off));
            }
            return buffer;
        default:
            return c.exactCase
                       ? std::string(r.begin() + long(off), r.begin() + long(off) + c.length)
                       : lowered(r, off, std::size_t(c.length));
    }
}

bool referenceBefore(const Record& a, const Record& b, const SortCase& c) {
    const std::size_t off = std::size_t(c.position - 1);
    bool less;
    bool more;
    switch (c.type) {
        case integerKey:
        case floatingKey: {
            auto value = [&](const Record& r) -> long double {
                if (c.type == floatingKey) {
                    return c.length == 4 ? readAt<float>(r, off) : readAt<double>(r, off);
                }
                if (c.length == 2) return readAt<std::int16_t>(r, off);
                if (c.length == 4) return readAt<std::int32_t>(r, off);
                return static_cast<long double>(readAt<std::int64_t>(r, off));
            };
            less = value(a) < value(b);
            more = value(b) < value(a);
            break;
        }
        default: {
            // Unsigned bytes: compare as unsigned char strings.
            const std::string x = referenceKey(a, c);
            const std::string y = referenceKey(b, c);
            const int cmp = std::memcmp(x.data(), y.data(), x.size());
            less = cmp < 0;
            more = cmp > 0;
        }
    }
    return c.descending ? more : less;
}

std::vector<Record> randomRecords(const SortCase& c, std::size_t count, std::size_t size) {
    std::mt19937 gen(12345u + unsigned(c.type) * 7u + unsigned(c.length));
    std::vector<Record> out;
    const char alphabet[] = "abcABC zZ\x80\xff";
    for (std::size_t i = 0; i < count; ++i) {
        Record r(size);
        for (auto& b : r) b = static_cast<std::uint8_t>(gen());
        const std::size_t off = std::size_t(c.position - 1);
        if (c.type == floatingKey) {
            // Finite, nonzero values of both signs, many of them repeated.
            const double v = (double(gen() % 2000) - 1000.0 + 0.5) * (gen() % 2 ? 1e-3 : 1e6);
            if (c.length == 4) {
                const float f = static_cast<float>(v);
                std::memcpy(r.data() + off, &f, 4);
            } else {
                std::memcpy(r.data() + off, &v, 8);
            }
        } else if (c.type == integerKey && i % 3 == 0) {
            std::memset(r.data() + off, 0, std::size_t(c.length));  // repeated keys
            r[off] = static_cast<std::uint8_t>(gen() % 4);
        } else if (c.type == textKey) {
            for (int k = 0; k < c.length; ++k) {
                r[off + std::size_t(k)] =
                    static_cast<std::uint8_t>(alphabet[gen() % (sizeof alphabet - 1)]);
            }
        }
        out.push_back(r);
    }
    return out;
}

TEST_F(RecordSortTest, RandomDataEndsInTheReferenceOrder) {
    const SortCase cases[] = {
        {"int16", integerKey, 3, 2, 0, 0, expandedMemory},
        {"int32", integerKey, 5, 4, 0, 0, conventionalMemory},
        {"int64", integerKey, 1, 8, 0, 0, expandedMemory},
        {"int32 descending", integerKey, 5, 4, 1, 0, expandedMemory},
        {"float", floatingKey, 2, 4, 0, 0, expandedMemory},
        {"double", floatingKey, 9, 8, 0, 0, conventionalMemory},
        {"double descending", floatingKey, 9, 8, 1, 0, expandedMemory},
        {"text folded", textKey, 4, 3, 0, 0, expandedMemory},
        {"text exact", textKey, 4, 3, 0, 1, conventionalMemory},
        {"text descending", textKey, 4, 3, 1, 0, expandedMemory},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 20-byte records: 819 to a page, so 3000 of them lie on four pages.
        std::vector<Record> records = randomRecords(c, 3000, 20);
        const std::int16_t handle = makeArray(records, c.kind);
        setKey(handle, c.type, c.position, c.length);
        cb.descending = c.descending;
        cb.exactCase = c.exactCase;
        ASSERT_EQ(sortArray(cb), 0);

        std::vector<Record> sorted = contents(handle);
        std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
            return referenceBefore(a, b, c);
        });
        ASSERT_EQ(sorted.size(), records.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            ASSERT_EQ(referenceKey(sorted[i], c), referenceKey(records[i], c)) << i;
        }
        // Nothing was lost or duplicated: the same records, as a multiset.
        std::sort(sorted.begin(), sorted.end());
        std::sort(records.begin(), records.end());
        EXPECT_EQ(sorted, records);
        releaseArray(handle);
    }
}

TEST_F(RecordSortTest, SubrangeIsSortedAndTheRestUntouched) {
    std::vector<Record> records;
    for (int i = 0; i < 40; ++i) records.push_back(keyed(std::int16_t(40 - i), 'a'));
    const std::int16_t handle = makeArray(records);
    setKey(handle, integerKey, 1, 2, 10, 29);
    ASSERT_EQ(sortArray(cb), 0);
    const std::vector<Record> after = contents(handle);
    for (int i = 0; i < 40; ++i) {
        const std::int16_t want = i < 10 || i > 29 ? std::int16_t(40 - i) : std::int16_t(i + 1);
        EXPECT_EQ(readAt<std::int16_t>(after[std::size_t(i)], 0), want) << i;
    }
}

// Equal keys end where the quicksort's steps put them, worked by hand for [1a 1b 1c]:
// m = 1; the scan of i runs past every record to meet j at 3; i becomes 2 and records 1
// and 2 are exchanged, giving 1a 1c 1b; the two parts left ([0,2) with 1c not before 1a,
// and [3,3)) change nothing. A stable sort would keep 1a 1b 1c.
TEST_F(RecordSortTest, QuicksortOrderOfEqualKeys) {
    const std::int16_t handle = makeArray({keyed(1, 'a'), keyed(1, 'b'), keyed(1, 'c')});
    setKey(handle, integerKey, 1, 2);
    ASSERT_EQ(sortArray(cb), 0);
    EXPECT_EQ(tags(contents(handle)), "1a 1c 1b ");
}

// Keys that fill a run of numbers, all different, have one sorted order, which the sort
// may reach without comparing; with one key twice (the run's length still right) the
// equal keys must end where the comparisons put them, as they do when the largest key
// is raised out of the run, which no comparison can tell apart.
TEST_F(RecordSortTest, KeysFillingARunEndInTheOneOrderAndRepeatsAsComparisonsPutThem) {
    std::mt19937 random(7);
    for (const std::int16_t kind : {expandedMemory, conventionalMemory}) {
        for (const int descending : {0, 1}) {
            SCOPED_TRACE(std::to_string(kind) + (descending ? " descending" : ""));
            std::vector<std::int16_t> keys(3000);
            for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = std::int16_t(i) - 100;
            std::shuffle(keys.begin(), keys.end(), random);
            std::vector<Record> records;
            for (std::int16_t k : keys) records.push_back(keyed(k, 'a'));
            std::int16_t handle = makeArray(records, kind);
            setKey(handle, integerKey, 1, 2);
            cb.descending = std::int16_t(descending);
            ASSERT_EQ(sortArray(cb), 0);
            std::vector<Record> sorted = contents(handle);
            for (std::size_t i = 0; i < sorted.size(); ++i)
                ASSERT_EQ(readAt<std::int16_t>(sorted[i], 0),
                          descending ? std::int16_t(2899 - i) : std::int16_t(i - 100));
            releaseArray(handle);

            // Key 7 twice, key 8 missing: the same length of run.
            std::vector<Record> repeated;
            for (std::int16_t k : keys)
                repeated.push_back(k == 8 ? keyed(7, 'y') : keyed(k, k == 7 ? 'x' : 'a'));
            std::vector<Record> raised = repeated;
            for (Record& r : raised)
                if (readAt<std::int16_t>(r, 0) == 2899) r = keyed(3000, char(r[2]));
            std::string orders[2];
            for (int v = 0; v < 2; ++v) {
                handle = makeArray(v == 0 ? repeated : raised, kind);
                setKey(handle, integerKey, 1, 2);
                cb.descending = std::int16_t(descending);
                ASSERT_EQ(sortArray(cb), 0);
                std::string order;
                for (const Record& r : contents(handle))
                    if (readAt<std::int16_t>(r, 0) == 7) order += char(r[2]);
                orders[v] = order;
                releaseArray(handle);
            }
            EXPECT_EQ(orders[0].size(), 2u);
            EXPECT_EQ(orders[0], orders[1]);
        }
    }
}

// Without a workspace the comb sort runs, worked by hand for [2a 1a 1b]: gap 3*16/21 = 2
// exchanges records 0 and 2 (1b before 2a), giving 1b 1a 2a; gap 1 finds nothing to
// exchange (1a is not before 1b). A stable sort, and the quicksort, give 1a 1b 2a.
TEST_F(RecordSortTest, FallbackOrderOfEqualKeys) {
    const std::vector<Record> records = {keyed(2, 'a'), keyed(1, 'a'), keyed(1, 'b')};
    const std::int16_t withWorkspace = makeArray(records);
    setKey(withWorkspace, integerKey, 1, 2);
    ASSERT_EQ(sortArray(cb), 0);
    EXPECT_EQ(tags(contents(withWorkspace)), "1a 1b 2a ");

    const std::int16_t without = makeArray(records);
    setConventionalBudget(0);
    setKey(without, integerKey, 1, 2);
    ASSERT_EQ(sortArray(cb), 0);
    EXPECT_EQ(tags(contents(without)), "1b 1a 2a ");
}

TEST_F(RecordSortTest, FallbackSortsLargeRangesToo) {
    std::mt19937 gen(7);
    std::vector<Record> records;
    for (int i = 0; i < 5000; ++i) records.push_back(keyed(std::int16_t(gen() % 3000), 'x'));
    const std::int16_t handle = makeArray(records);
    setConventionalBudget(0);
    setKey(handle, integerKey, 1, 2);
    ASSERT_EQ(sortArray(cb), 0);
    const std::vector<Record> after = contents(handle);
    for (std::size_t i = 1; i < after.size(); ++i) {
        ASSERT_LE(readAt<std::int16_t>(after[i - 1], 0), readAt<std::int16_t>(after[i], 0));
    }
}

// Equal keys make every partition split off one record, so the range stack outgrows its
// capacity and the comb sort finishes from where the quicksort left the records.
TEST_F(RecordSortTest, ManyEqualKeysStillSortWhenTheStackOverflows) {
    std::vector<Record> records;
    for (int i = 0; i < 4000; ++i) {
        records.push_back(keyed(i % 40 == 0 ? std::int16_t(i % 7) : std::int16_t(3), 'x'));
    }
    const std::int16_t handle = makeArray(records);
    setKey(handle, integerKey, 1, 2);
    ASSERT_EQ(sortArray(cb), 0);
    const std::vector<Record> after = contents(handle);
    std::vector<std::int16_t> keys;
    for (const Record& r : after) keys.push_back(readAt<std::int16_t>(r, 0));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    std::vector<std::int16_t> expected;
    for (const Record& r : records) expected.push_back(readAt<std::int16_t>(r, 0));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
}

TEST_F(RecordSortTest, LettersFoldUnlessExactCase) {
    const std::int16_t handle = makeArray({text("Zeta"), text("apple")});
    setKey(handle, textKey, 0, 16);
    ASSERT_EQ(sortArray(cb), 0);
    EXPECT_EQ(contents(handle)[0], text("apple"));

    setKey(handle, textKey, 0, 16);
    cb.exactCase = 1;
    ASSERT_EQ(sortArray(cb), 0);
    EXPECT_EQ(contents(handle)[0], text("Zeta"));

    const std::int16_t names = makeArray({text("Smith"), text("MCDONALD"), text("McDonald")});
    const Record key = text("McDonald");
    setKey(names, textKey, 0, 16);
    EXPECT_EQ(findElement(key.data(), cb), 1);
    setKey(names, textKey, 0, 16);
    cb.exactCase = 1;
    EXPECT_EQ(findElement(key.data(), cb), 2);
}

TEST_F(RecordSortTest, TextKeyOfLengthZeroRunsToTheEndOfTheRecord) {
    // The records differ only in their last byte.
    Record a = text("same", 8);
    Record b = a;
    a[7] = 'b';
    b[7] = 'a';
    const std::int16_t handle = makeArray({a, b});
    setKey(handle, textKey, 2, 0);
    ASSERT_EQ(sortArray(cb), 0);
    EXPECT_EQ(contents(handle)[0], b);
    setKey(handle, textKey, 2, 0);
    EXPECT_EQ(findElement(a.data(), cb), 1);
}

TEST_F(RecordSortTest, UnusableKeysAnswerMinusOne) {
    const std::int16_t handle = makeArray({text("b", 16), text("a", 16)});
    const struct {
        const char* what;
        std::int16_t type;
        std::int16_t position;
        std::int16_t length;
    } cases[] = {
        {"integer of 6 bytes", integerKey, 1, 6},
        {"integer of 1 byte", integerKey, 1, 1},
        {"integer defaulting to 16 bytes", integerKey, 1, 0},
        {"floating point of 2 bytes", floatingKey, 1, 2},
        {"text of negative length", textKey, 1, -3},
        {"text reaching past the record", textKey, 10, 8},
        {"integer reaching past the record", integerKey, 15, 4},
        {"negative position", textKey, -1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setKey(handle, c.type, c.position, c.length);
        EXPECT_EQ(sortArray(cb), -1);
        setKey(handle, c.type, c.position, c.length);
        EXPECT_EQ(findElement(text("a").data(), cb), -1);
    }
    EXPECT_EQ(contents(handle)[0], text("b"));
}

TEST_F(RecordSortTest, InvalidHandleAndMissingPageFrame) {
    const std::int16_t handle = makeArray({keyed(2, 'a'), keyed(1, 'a')});
    setKey(512, integerKey, 1, 2);
    EXPECT_EQ(sortArray(cb), -1);
    EXPECT_EQ(findElement(keyed(1, 'a').data(), cb), -1);
    EXPECT_EQ(deleteElements(nullptr, cb), -1);

    setExpandedManagerPresent(false);
    setKey(handle, integerKey, 1, 2);
    EXPECT_EQ(sortArray(cb), -1);
    setExpandedManagerPresent(true);
}

TEST_F(RecordSortTest, LastBelowFirstAnswersMinusFourForAllThree) {
    const std::int16_t handle = makeArray({keyed(3, 'a'), keyed(2, 'a'), keyed(1, 'a')});
    setKey(handle, integerKey, 1, 2, 2, 1);
    EXPECT_EQ(sortArray(cb), -4);
    setKey(handle, integerKey, 1, 2, 2, 1);
    EXPECT_EQ(findElement(keyed(2, 'a').data(), cb), -4);
    setKey(handle, integerKey, 1, 2, 2, 1);
    cb.removeCount = 1;
    EXPECT_EQ(deleteElements(nullptr, cb), -4);
    // A first index beyond the records is below the last record too.
    setKey(handle, integerKey, 1, 2, 5, 9);
    EXPECT_EQ(sortArray(cb), -4);
    EXPECT_EQ(tags(contents(handle)), "3a 2a 1a ");
}

TEST_F(RecordSortTest, RangeLimitsAreClamped) {
    const std::int16_t handle = makeArray({keyed(3, 'a'), keyed(2, 'a'), keyed(1, 'a')});
    // A negative first counts as 0; a negative last, taken unsigned, as the last record.
    setKey(handle, integerKey, 1, 2, -5, -1);
    ASSERT_EQ(sortArray(cb), 0);
    EXPECT_EQ(tags(contents(handle)), "1a 2a 3a ");
    setKey(handle, integerKey, 1, 2, -5, 3);
    EXPECT_EQ(findElement(keyed(3, 'z').data(), cb), 2);
}

TEST_F(RecordSortTest, OneRecordRange) {
    const std::int16_t handle = makeArray({keyed(3, 'a'), keyed(2, 'a'), keyed(1, 'a')});
    setKey(handle, integerKey, 1, 2, 1, 1);
    failMappingsFrom(1);  // sorting one record touches no record at all
    EXPECT_EQ(sortArray(cb), 0);
    failMappingsFrom(0);
    EXPECT_EQ(tags(contents(handle)), "3a 2a 1a ");

    // A search over one record compares it.
    setKey(handle, integerKey, 1, 2, 1, 1);
    EXPECT_EQ(findElement(keyed(2, 'z').data(), cb), 1);
    setKey(handle, integerKey, 1, 2, 1, 1);
    EXPECT_EQ(findElement(keyed(3, 'z').data(), cb), -2);
}

TEST_F(RecordSortTest, SearchFindsTheLowestMatchingIndexInTheRange) {
    const std::int16_t handle =
        makeArray({keyed(5, 'a'), keyed(7, 'a'), keyed(5, 'b'), keyed(7, 'b'), keyed(7, 'c')});
    setKey(handle, integerKey, 1, 2);
    EXPECT_EQ(findElement(keyed(7, 'z').data(), cb), 1);
    setKey(handle, integerKey, 1, 2, 2, 4);
    EXPECT_EQ(findElement(keyed(7, 'z').data(), cb), 3);
    setKey(handle, integerKey, 1, 2, 2, 4);
    cb.descending = 1;  // ignored by the search
    EXPECT_EQ(findElement(keyed(7, 'z').data(), cb), 3);
    setKey(handle, integerKey, 1, 2);
    EXPECT_EQ(findElement(keyed(6, 'z').data(), cb), -2);
}

TEST_F(RecordSortTest, DeleteMovesTheRestDown) {
    const struct {
        const char* what;
        std::int32_t first;
        std::int32_t last;
        std::int16_t count;
        std::int16_t result;
        const char* after;
    } cases[] = {
        {"one from the middle", 1, 4, 1, 0, "0a 2a 3a 4a 4a 5a "},
        {"two", 1, 5, 2, 0, "0a 3a 4a 5a 4a 5a "},
        {"more than the range holds", 2, 4, 9, 0, "0a 1a 4a 3a 4a 5a "},
        {"none", 1, 4, 0, 0, "0a 1a 2a 3a 4a 5a "},
        {"the last record of the range", 4, 4, 1, -4, "0a 1a 2a 3a 4a 5a "},
        {"the last record of the array", 5, 9, 1, -4, "0a 1a 2a 3a 4a 5a "},
        {"a negative count", 1, 4, -1, -4, "0a 1a 2a 3a 4a 5a "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Record> records;
        for (int i = 0; i < 6; ++i) records.push_back(keyed(std::int16_t(i), 'a'));
        const std::int16_t handle = makeArray(records);
        setKey(handle, integerKey, 1, 2, c.first, c.last);
        cb.removeCount = c.count;
        EXPECT_EQ(deleteElements(nullptr, cb), c.result);
        EXPECT_EQ(tags(contents(handle)), c.after);
        releaseArray(handle);
    }
}

TEST_F(RecordSortTest, RefusedMappingDuringTheSortAnswersMinusThree) {
    std::vector<Record> records;
    for (int i = 0; i < 3000; ++i) records.push_back(text(std::to_string(3000 - i), 20));
    const std::int16_t handle = makeArray(records);
    failMappingsFrom(5);
    setKey(handle, textKey, 1, 20);
    EXPECT_EQ(sortArray(cb), -3);
    failMappingsFrom(0);
    // Partly sorted, but every record is still there.
    std::vector<Record> after = contents(handle);
    std::sort(after.begin(), after.end());
    std::sort(records.begin(), records.end());
    EXPECT_EQ(after, records);
}

// Whatever the sort does to reach the records, a refused mapping at any point answers
// -3 and leaves every record in the array; refused while the keys are read, the array
// is as it was.
TEST_F(RecordSortTest, RefusedMappingAtAnyPointKeepsEveryRecord) {
    std::vector<Record> records;
    for (int i = 0; i < 3000; ++i) records.push_back(text(std::to_string((i * 7919) % 3000), 20));
    for (std::int32_t k : {1, 2, 4, 5, 6, 9, 40, 300}) {
        SCOPED_TRACE(k);
        const std::int16_t handle = makeArray(records);
        failMappingsFrom(k);
        setKey(handle, textKey, 1, 20);
        EXPECT_EQ(sortArray(cb), -3);
        failMappingsFrom(0);
        std::vector<Record> after = contents(handle);
        // Four pages hold the records: the first four mappings read the keys.
        if (k <= 4) {
            EXPECT_EQ(after, records);
        }
        std::sort(after.begin(), after.end());
        std::vector<Record> expected = records;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected);
        releaseArray(handle);
    }
}

// The sort's steps written out once more, comparing and swapping records of a plain
// vector in place: the store must leave equal keys exactly where these steps do.
struct InPlaceSort {
    std::vector<Record>& r;
    SortKey key;
    std::size_t stackCapacity;

    bool before(std::int64_t x, std::int64_t y) const {
        return x != y && compareKeys(r[std::size_t(x)].data(), r[std::size_t(y)].data(), key) < 0;
    }
    void swap(std::int64_t x, std::int64_t y) { std::swap(r[std::size_t(x)], r[std::size_t(y)]); }

    bool quicksort(std::int64_t first, std::int64_t last) {
        std::vector<std::int64_t> stack{last + 1};
        std::int64_t left = first;
        std::int64_t right = last + 1;
        for (;;) {
            const std::int64_t n = right - left;
            if (n >= 3) {
                const std::int64_t m = (left - 1 + right) / 2;
                std::int64_t i = left - 1;
                std::int64_t j = right;
                for (;;) {
                    if (++i == j) break;
                    if (!before(m, i)) continue;
                    do {
                        --j;
                    } while (j != i && !before(j, m));
                    if (j == i) break;
                    swap(i, j);
                }
                if (m < i) --i;
                if (m != j) swap(m, i);
                if (stack.size() == stackCapacity) return false;
                stack.push_back(i);
                right = i;
                continue;
            }
            if (n == 2 && before(left + 1, left)) swap(left, left + 1);
            left = stack.back() + 1;
            stack.pop_back();
            if (stack.empty()) return true;
            right = stack.back();
        }
    }

    void combSort(std::int64_t first, std::int64_t last) {
        std::int64_t gap = last - first + 1;
        for (bool swapped = true; gap > 1 || swapped;) {
            gap = std::max<std::int64_t>(gap * 16 / 21, 1);
            if (gap == 9 || gap == 10) gap = 11;
            swapped = false;
            for (std::int64_t i = first; i + gap <= last; ++i) {
                if (before(i + gap, i)) {
                    swap(i, i + gap);
                    swapped = true;
                }
            }
        }
    }
};

// Keys of eight bytes and more are folded a word at a time: the bytes next to A and Z,
// and the same with the top bit set, must order as compareKeys orders them, in whole
// words and in the part word at a key's end, at any offset.
TEST_F(RecordSortTest, LongTextKeysOrderAsCompareKeysSays) {
    const std::uint8_t bytes[] = {'@', 'A',  'M',  'Z',  '[',  '`',  'a',  'm',  'z',
                                  '{', 0x00, 0xC0, 0xC1, 0xDA, 0xDB, 0xE1, 0xFA, 0xFF};
    const struct {
        std::int16_t position, length, exactCase;
    } cases[] = {{1, 16, 0}, {3, 13, 0}, {2, 8, 0}, {1, 16, 1}, {4, 9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + "/" + std::to_string(c.length) +
                     (c.exactCase ? " exact" : " folded"));
        std::mt19937 gen(777u + unsigned(c.length));
        std::vector<Record> records;
        for (int i = 0; i < 3000; ++i) {
            Record r(20);
            for (auto& b : r) b = static_cast<std::uint8_t>(gen());
            // Half the keys start with eight letters A, in either case, so that the
            // comparisons reach the key's last part.
            const bool sharedStart = i % 2 == 0;
            for (int k = 0; k < c.length; ++k) {
                r[std::size_t(c.position - 1 + k)] =
                    sharedStart && k < 8 ? "Aa"[gen() % 2] : bytes[gen() % sizeof bytes];
            }
            records.push_back(r);
        }
        const std::int16_t handle = makeArray(records);
        setKey(handle, textKey, c.position, c.length);
        cb.exactCase = c.exactCase;
        SortKey key;
        ASSERT_EQ(sortKeyFor(cb, 20, &key), 0);
        ASSERT_EQ(sortArray(cb), 0);
        const std::vector<Record> sorted = contents(handle);
        for (std::size_t i = 1; i < sorted.size(); ++i)
            ASSERT_LE(compareKeys(sorted[i - 1].data(), sorted[i].data(), key), 0) << i;
        releaseArray(handle);
    }
}

TEST_F(RecordSortTest, EqualKeysEndWhereSortingInPlaceLeavesThem) {
    const struct {
        const char* what;
        std::int16_t type;
        std::int16_t position;
        std::int16_t length;
        std::int16_t descending;
        std::int16_t exactCase;
        std::int32_t first;
        std::int32_t last;
        std::int32_t conventionalBudget;  // -1: the default; 0: no workspace, the comb sort
        int distinctKeys;
    } cases[] = {
        {"names differing in case", textKey, 1, 16, 0, 0, 0, 4999, -1, 40},
        {"names, exact case", textKey, 1, 16, 0, 1, 0, 4999, -1, 40},
        {"names descending", textKey, 1, 16, 1, 0, 0, 4999, -1, 40},
        {"names in a subrange", textKey, 1, 16, 0, 0, 17, 3001, -1, 40},
        {"names, comb sort", textKey, 1, 16, 0, 0, 0, 4999, 0, 40},
        {"numbers", integerKey, 21, 4, 0, 0, 0, 4999, -1, 25},
        {"numbers descending", integerKey, 21, 4, 1, 0, 0, 4999, -1, 25},
        {"few keys: the stack overflows", integerKey, 21, 4, 0, 0, 0, 4999, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 gen(4242);
        const char* spellings[] = {"smith", "SMITH", "Smith", "sMiTh"};
        std::vector<Record> records;
        for (int i = 0; i < 5000; ++i) {
            const int k = int(gen() % unsigned(c.distinctKeys));
            Record r = text(
                std::string(spellings[gen() % 4]) + char('A' + k % 26) + std::to_string(k / 26),
                38);
            const std::int32_t number = k * 1000 - 7000;
            std::memcpy(r.data() + 20, &number, 4);
            std::memcpy(r.data() + 30, &i, 4);  // tells equal keys apart
            records.push_back(r);
        }
        const std::int16_t handle = makeArray(records);
        if (c.conventionalBudget >= 0) setConventionalBudget(c.conventionalBudget);
        setKey(handle, c.type, c.position, c.length, c.first, c.last);
        cb.descending = c.descending;
        cb.exactCase = c.exactCase;
        SortKey key;
        ASSERT_EQ(sortKeyFor(cb, 38, &key), 0);
        ASSERT_EQ(sortArray(cb), 0);
        setConventionalBudget(defaultConventionalParagraphs);

        InPlaceSort reference{records, key, std::size_t(std::max(c.last - c.first, 2080) / 4)};
        const bool quicksortFinished =
            c.conventionalBudget != 0 && reference.quicksort(c.first, c.last);
        if (!quicksortFinished) reference.combSort(c.first, c.last);
        EXPECT_EQ(contents(handle), records);
        releaseArray(handle);
    }
}

TEST_F(RecordSortTest, CompareKeysOfFloatingPointAcrossSigns) {
    SortKey key;
    key.type = floatingKey;
    key.length = 8;
    const double values[] = {-1e9, -2.5, -1.0, -0.001, 0.001, 1.0, 2.5, 1e9};
    for (std::size_t i = 0; i + 1 < std::size(values); ++i) {
        std::uint8_t a[8];
        std::uint8_t b[8];
        std::memcpy(a, &values[i], 8);
        std::memcpy(b, &values[i + 1], 8);
        EXPECT_LT(compareKeys(a, b, key), 0) << values[i];
        EXPECT_GT(compareKeys(b, a, key), 0) << values[i];
        EXPECT_EQ(compareKeys(a, a, key), 0);
    }
}

// The name table's full size: 65,535 entries of 38 bytes across 153 pages.
TEST_F(RecordSortTest, SortsTheLargestNameTable) {
    std::mt19937 gen(99);
    const std::int32_t count = 65535;
    ControlBlock c;
    c.elementSize = 38;
    c.elementCount = count;
    c.memoryKind = expandedMemory;
    const std::uint8_t zero[38] = {};
    const std::int16_t handle = createArray(zero, c);
    ASSERT_GT(handle, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        Record r = text("", 38);
        for (int k = 0; k < 6; ++k) r[std::size_t(k)] = static_cast<std::uint8_t>('A' + gen() % 26);
        std::int32_t index = i;
        putElement(handle, index, r.data());
    }
    setKey(handle, textKey, 0, 16);
    ASSERT_EQ(sortArray(cb), 0);
    Record previous(38);
    Record current(38);
    std::int32_t index = 0;
    getElement(handle, index, previous.data());
    for (std::int32_t i = 1; i < count; ++i) {
        index = i;
        getElement(handle, index, current.data());
        ASSERT_LE(lowered(previous, 0, 16), lowered(current, 0, 16)) << i;
        previous = current;
    }
}

}  // namespace
}  // namespace tolmir
