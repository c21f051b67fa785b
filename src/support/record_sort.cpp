// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/record_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "support/array_store.h"
#include "support/library_error.h"
#include "support/memory_emulation.h"
#include "support/record_access.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

template <typename T>
T fail(T code) {
    libraryErrorCode() = static_cast<std::int16_t>(code);
    return code;
}

struct Range {
    const ArraySlot* slot = nullptr;
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// The handle, the page frame and the index range shared by all three operations.
std::int16_t setUpRange(const ControlBlock& cb, Range* range) {
    range->slot = arraySlot(cb.arrayHandle);
    if (range->slot == nullptr) return -1;
    if (range->slot->memoryKind == expandedMemory && !expandedManagerPresent()) return -1;
    range->first = cb.firstIndex < 0 ? 0 : cb.firstIndex;
    const auto count = static_cast<std::uint32_t>(range->slot->elementCount);
    range->last =
        static_cast<std::uint32_t>(cb.lastIndex) >= count ? std::int64_t{count} - 1 : cb.lastIndex;
    if (range->last < range->first) return -4;
    return 0;
}

// The sort's view of the range: every record's key, read once through the store, with
// the place its record stood at, moved about as the sort moves records. Comparing and
// swapping here is what comparing and swapping the records in place would be, at a
// fraction of the cost of reaching records through the page frame; the records then
// move once, to the places the view ends with.
//
// A key is held as numbers that order as the key does: a text key's bytes (folded when
// letters compare without regard to case) packed big-endian into 8-byte words, the last
// one padded with zeros alike for every key; any other key as one signed number.
class KeyView {
  public:
    KeyView(const ArraySlot& slot, const SortKey& key, std::int64_t first, std::int64_t last)
        : access_(slot),
          key_(key),
          first_(first),
          size_(slot.elementSize),
          perUnit_(slot.perUnit == 0 ? 1 : slot.perUnit) {
        const auto n = static_cast<std::size_t>(last - first + 1);
        text_ = key.type == textKey;
        words_ = text_ ? (key.length + 7) / 8 : 1;
        stride_ = words_ + 1;  // the key, then the place its record stood at
        slots_.resize(n * stride_);
        firstUnit_ = std::uint32_t(first) / perUnit_;
        seenAt_.assign(std::uint32_t(last) / perUnit_ - firstUnit_ + 1, nullptr);
    }

    // Reads the keys: false when expanded memory refused a mapping (nothing has moved).
    bool load() {
        const std::size_t n = slots_.size() / stride_;
        for (std::size_t p = 0; p < n; ++p) {
            const auto i = std::uint32_t(first_ + std::int64_t(p));
            const std::uint8_t* record = access_.one(i);
            if (record == nullptr) return false;
            const std::uint8_t*& seen = seenAt_[i / perUnit_ - firstUnit_];
            if (seen == nullptr) seen = record - std::size_t(i % perUnit_) * size_;
            std::uint64_t* slot = slots_.data() + p * stride_;
            if (text_) {
                packText(record + key_.offset, slot);
            } else {
                slot[0] = std::uint64_t(orderedNumber(record + key_.offset));
            }
            slot[words_] = p;
        }
        return true;
    }

    // Record x comes before record y (indexes of the array).
    bool before(std::int64_t x, std::int64_t y) const {
        if (x == y) return false;
        const std::uint64_t* a = slotOf(x);
        const std::uint64_t* b = slotOf(y);
        if (!text_) {
            const auto p = std::int64_t(a[0]);
            const auto q = std::int64_t(b[0]);
            return p != q && (p < q) != key_.descending;
        }
        for (std::size_t w = 0; w < words_; ++w) {
            if (a[w] != b[w]) return (a[w] < b[w]) != key_.descending;
        }
        return false;
    }

    // Keys that are all different and fill a run of numbers (old name numbers 1 to N)
    // have one sorted order, whichever correct sort finds it: each place follows from
    // its key. Puts the view in that order and answers true; false, with nothing
    // changed, for any other keys.
    bool placeDistinctRun() {
        const std::size_t n = slots_.size() / stride_;
        if (text_ || n == 0) return false;
        auto lowest = std::int64_t(slots_[0]), highest = lowest;
        for (std::size_t p = 1; p < n; ++p) {
            const auto v = std::int64_t(slots_[p * stride_]);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        if (std::uint64_t(highest) - std::uint64_t(lowest) != n - 1) return false;
        std::vector<std::uint64_t> placed(slots_.size());
        std::vector<bool> taken(n, false);
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint64_t* slot = slots_.data() + p * stride_;
            std::size_t at = std::size_t(std::uint64_t(slot[0]) - std::uint64_t(lowest));
            if (key_.descending) at = n - 1 - at;
            if (taken[at]) return false;  // two equal keys: the sort decides their order
            taken[at] = true;
            std::copy(slot, slot + stride_, placed.data() + at * stride_);
        }
        slots_.swap(placed);
        return true;
    }

    // The view's numbers, for a sort that knows their shape: ascending text keys of
    // `words` numbers; nullptr for any other key.
    std::uint64_t* ascendingText(std::size_t words) {
        return text_ && !key_.descending && words_ == words ? slots_.data() : nullptr;
    }

    void swap(std::int64_t x, std::int64_t y) {
        std::uint64_t* a = slotOf(x);
        std::swap_ranges(a, a + stride_, slotOf(y));
    }

    // Moves the records to the places the view gives them, one cycle of the permutation
    // at a time and by swaps, so that a refused mapping leaves every record in the array:
    // false then. Each swap would wait for its record to come from memory; the records
    // some steps ahead in the cycle are asked for early, at the address their page had
    // when the keys were read (a hint only: a page mapped elsewhere since costs nothing).
    bool applyToRecords() {
        constexpr int ahead = 8;
        const std::size_t n = slots_.size() / stride_;
        std::vector<std::uint32_t> origin(n);  // by place: where its record stood
        for (std::size_t p = 0; p < n; ++p) origin[p] = std::uint32_t(slots_[p * stride_ + words_]);
        for (std::size_t start = 0; start < n; ++start) {
            std::size_t p = start;
            std::size_t early = start;
            for (int step = 0; step < ahead; ++step) early = origin[early];
            while (origin[p] != start) {
                early = origin[early];
                prefetchRecord(early);
                const std::size_t from = origin[p];
                std::uint8_t* a;
                std::uint8_t* b;
                if (!access_.pair(std::uint32_t(first_ + std::int64_t(p)),
                                  std::uint32_t(first_ + std::int64_t(from)), &a, &b))
                    return false;
                std::swap_ranges(a, a + size_, b);
                origin[p] = std::uint32_t(p);
                p = from;
            }
            origin[p] = std::uint32_t(p);
        }
        return true;
    }

  private:
    void prefetchRecord(std::size_t place) const {
        const auto i = std::uint32_t(first_ + std::int64_t(place));
        const std::uint8_t* page = seenAt_[i / perUnit_ - firstUnit_];
        if (page != nullptr) __builtin_prefetch(page + std::size_t(i % perUnit_) * size_, 1);
    }

    std::uint64_t* slotOf(std::int64_t index) {
        return slots_.data() + std::size_t(index - first_) * stride_;
    }
    const std::uint64_t* slotOf(std::int64_t index) const {
        return slots_.data() + std::size_t(index - first_) * stride_;
    }

    // An integer key as its signed value (little-endian, 2, 4 or 8 bytes). A floating-
    // point key compares as that signed value, reversed when both are negative; mapping
    // every negative value v to the minimum plus ~v keeps negatives below the rest and
    // reverses their order, so that the numbers order as such keys do.
    std::int64_t orderedNumber(const std::uint8_t* p) const {
        std::int64_t v;
        if (key_.length == 2) {
            std::int16_t v16;
            std::memcpy(&v16, p, 2);
            v = v16;
        } else if (key_.length == 4) {
            std::int32_t v32;
            std::memcpy(&v32, p, 4);
            v = v32;
        } else {
            std::memcpy(&v, p, 8);
        }
        if (key_.type == floatingKey && v < 0) v = std::numeric_limits<std::int64_t>::min() + ~v;
        return v;
    }

    void packText(const std::uint8_t* text, std::uint64_t* words) const {
        const bool folded = !key_.exactCase;
        for (std::size_t w = 0; w < words_; ++w) {
            if (w * 8 + 8 <= key_.length) {
                // Eight bytes of the key at once: read big-endian, A to Z folded in place.
                std::uint64_t word;
                std::memcpy(&word, text + w * 8, 8);
                if constexpr (std::endian::native == std::endian::little)
                    word = __builtin_bswap64(word);
                words[w] = folded ? smallLetters(word) : word;
                continue;
            }
            std::uint64_t word = 0;
            for (std::size_t b = w * 8; b < w * 8 + 8; ++b) {
                std::uint8_t c = b < key_.length ? text[b] : 0;
                if (folded) c = smallOf(c);
                word = word << 8 | c;
            }
            words[w] = word;
        }
    }

    // smallOf on each byte of a word: a byte of A to Z, and only those, has its 0x20 set.
    static std::uint64_t smallLetters(std::uint64_t word) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t high = 0x80 * ones;
        // Each byte with its top bit set stays at least 0x80 after these subtractions, so
        // none borrows from the next; the top bit of a byte then says whether its low
        // seven bits reach 'A', and whether they reach the byte after 'Z'.
        const std::uint64_t atLeastA = (word | high) - 'A' * ones;
        const std::uint64_t pastZ = (word | high) - ('Z' + 1) * ones;
        const std::uint64_t capital = atLeastA & ~pastZ & ~word & high;
        return word | capital >> 2;
    }

    RecordAccess access_;
    SortKey key_;
    std::int64_t first_;
    std::uint32_t size_;
    std::uint32_t perUnit_;
    std::uint32_t firstUnit_ = 0;
    // By page of the range: where its first record was when the keys were read.
    std::vector<const std::uint8_t*> seenAt_;
    bool text_ = false;
    std::size_t words_ = 0;   // numbers a key takes
    std::size_t stride_ = 0;  // numbers a place takes
    std::vector<std::uint64_t> slots_;
};

// KeyView's numbers for ascending text keys of a known length (names: two words),
// compared as KeyView::before compares them, without its tests of the key's kind.
template <std::size_t words>
class AscendingText {
  public:
    AscendingText(std::uint64_t* slots, std::int64_t first) : slots_(slots), first_(first) {}

    bool before(std::int64_t x, std::int64_t y) const {
        const std::uint64_t* a = at(x);
        const std::uint64_t* b = at(y);
        for (std::size_t w = 0; w < words; ++w)
            if (a[w] != b[w]) return a[w] < b[w];
        return false;
    }
    void swap(std::int64_t x, std::int64_t y) {
        std::uint64_t* a = at(x);
        std::swap_ranges(a, a + words + 1, at(y));
    }

  private:
    std::uint64_t* at(std::int64_t index) const {
        return slots_ + std::size_t(index - first_) * (words + 1);
    }

    std::uint64_t* slots_;
    std::int64_t first_;
};

// The range stack: 32-bit exclusive upper bounds in a conventional-memory workspace.
class RangeStack {
  public:
    RangeStack(std::uint8_t* space, std::uint32_t capacity) : space_(space), capacity_(capacity) {}
    bool push(std::int64_t bound) {
        if (size_ == capacity_) return false;
        const auto v = static_cast<std::uint32_t>(bound);
        std::memcpy(space_ + std::size_t{size_} * 4, &v, 4);
        ++size_;
        return true;
    }
    std::int64_t top() const {
        std::uint32_t v;
        std::memcpy(&v, space_ + std::size_t{size_ - 1} * 4, 4);
        return v;
    }
    void pop() { --size_; }
    bool empty() const { return size_ == 0; }

  private:
    std::uint8_t* space_;
    std::uint32_t capacity_;
    std::uint32_t size_ = 0;
};

enum class QuicksortEnd { done, stackFull };

template <typename View>
QuicksortEnd quicksort(View& s, RangeStack& stack, std::int64_t first, std::int64_t last) {
    if (!stack.push(last + 1)) return QuicksortEnd::stackFull;
    std::int64_t left = first;
    std::int64_t right = last + 1;
    for (;;) {
        const std::int64_t n = right - left;
        if (n >= 3) {
            // The pivot is whatever record lies at index m while the scans run.
            const std::int64_t m = (left - 1 + right) / 2;
            std::int64_t i = left - 1;
            std::int64_t j = right;
            for (;;) {
                ++i;
                if (i == j) break;
                if (!s.before(m, i)) continue;
                bool met = false;
                for (;;) {
                    --j;
                    if (j == i) {
                        met = true;
                        break;
                    }
                    if (s.before(j, m)) break;
                }
                if (met) break;
                s.swap(i, j);
            }
            if (m < i) --i;
            if (m != j) s.swap(m, i);
            if (!stack.push(i)) return QuicksortEnd::stackFull;
            right = i;
            continue;
        }
        if (n == 2 && s.before(left + 1, left)) s.swap(left, left + 1);
        left = stack.top() + 1;
        stack.pop();
        if (stack.empty()) return QuicksortEnd::done;
        right = stack.top();
    }
}

template <typename View>
void combSort(View& s, std::int64_t first, std::int64_t last) {
    std::int64_t gap = last - first + 1;
    for (;;) {
        gap = gap * 16 / 21;
        if (gap == 0) gap = 1;
        if (gap == 9 || gap == 10) gap = 11;
        bool swapped = false;
        for (std::int64_t i = first; i + gap <= last; ++i) {
            if (s.before(i + gap, i)) {
                s.swap(i, i + gap);
                swapped = true;
            }
        }
        if (gap == 1 && !swapped) return;
    }
}

constexpr std::int64_t minimumStackSpan = 2080;
constexpr std::uint32_t maxWorkspaceParagraphs = 16383;

// The quicksort in a conventional-memory workspace; without one, or when its stack
// overflows, the comb sort takes the range as it then lies.
template <typename View>
void sortView(View& view, std::int64_t first, std::int64_t last) {
    const std::int64_t capacity = std::max(last - first, minimumStackSpan) / 4;
    const std::int64_t paragraphs = (capacity + 15) / 4;
    std::uint16_t segment = 0;
    bool finished = false;
    if (capacity <= 0xFFFF && paragraphs <= maxWorkspaceParagraphs &&
        allocateConventional(static_cast<std::uint32_t>(paragraphs), &segment) ==
            ConventionalResult::ok) {
        RangeStack stack(conventionalBlock(segment), static_cast<std::uint32_t>(capacity));
        finished = quicksort(view, stack, first, last) == QuicksortEnd::done;
        releaseConventional(segment);
    }
    if (!finished) combSort(view, first, last);
}

}  // namespace

std::int16_t sortArray(ControlBlock& cb) {
    Range range;
    std::int16_t r = setUpRange(cb, &range);
    if (r != 0) return fail(r);
    SortKey key;
    if (sortKeyFor(cb, range.slot->elementSize, &key) != 0) return fail(std::int16_t{-1});
    if (range.last == range.first) return 0;

    KeyView sorter(*range.slot, key, range.first, range.last);
    if (!sorter.load()) return fail(std::int16_t{-3});
    if (sorter.placeDistinctRun()) {
        if (!sorter.applyToRecords()) return fail(std::int16_t{-3});
        return 0;
    }
    if (std::uint64_t* names = sorter.ascendingText(2)) {
        AscendingText<2> view(names, range.first);
        sortView(view, range.first, range.last);
    } else {
        sortView(sorter, range.first, range.last);
    }
    if (!sorter.applyToRecords()) return fail(std::int16_t{-3});
    return 0;
}

std::int32_t findElement(const void* keyRecord, ControlBlock& cb) {
    Range range;
    const std::int16_t r = setUpRange(cb, &range);
    if (r != 0) return fail(std::int32_t{r});
    SortKey key;
    if (sortKeyFor(cb, range.slot->elementSize, &key) != 0) return fail(std::int32_t{-1});
    key.descending = false;
    RecordAccess access(*range.slot);
    const auto* wanted = static_cast<const std::uint8_t*>(keyRecord);
    for (std::int64_t i = range.first; i <= range.last; ++i) {
        const std::uint8_t* record = access.one(static_cast<std::uint32_t>(i));
        if (record == nullptr) return fail(std::int32_t{-3});
        if (compareKeys(record, wanted, key) == 0) return static_cast<std::int32_t>(i);
    }
    return -2;
}

std::int16_t deleteElements(const void* /*record*/, ControlBlock& cb) {
    Range range;
    const std::int16_t r = setUpRange(cb, &range);
    if (r != 0) return fail(r);
    std::int64_t n = cb.removeCount;
    if (n == 0) return 0;
    // A negative count would move records up over the range and before its start.
    if (n < 0) return fail(std::int16_t{-4});
    if (range.first + n > range.last) {
        n = range.last - range.first;
        if (n <= 0) return fail(std::int16_t{-4});
    }
    RecordAccess access(*range.slot);
    const std::uint32_t size = range.slot->elementSize;
    for (std::int64_t i = range.first + n; i <= range.last; ++i) {
        std::uint8_t* to;
        std::uint8_t* from;
        if (!access.pair(std::uint32_t(i - n), std::uint32_t(i), &to, &from)) {
            return fail(std::int16_t{-3});
        }
        std::memcpy(to, from, size);
    }
    return 0;
}

}  // namespace tolmir
