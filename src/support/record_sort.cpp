#include "support/record_sort.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/array_store.h"
#include "support/library_error.h"
#include "support/memory_emulation.h"
#include "support/record_access.h"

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

// The sort's view of the range: every record's key, read once through the store, and
// which record stands at each place as the sort moves them. Comparing and swapping here
// is what comparing and swapping the records in place would be, at a fraction of the
// cost of reaching records through the page frame; the records then move once, to the
// places the view ends with.
class KeyView {
  public:
    KeyView(const ArraySlot& slot, const SortKey& key, std::int64_t first, std::int64_t last)
        : access_(slot), key_(key), first_(first), size_(slot.elementSize) {
        const auto n = static_cast<std::size_t>(last - first + 1);
        origin_.resize(n);
        compared_ = key_;
        compared_.offset = 0;
        if (key.type == textKey) {
            // Text keys are folded once here and packed into 8-byte numbers that order as
            // the bytes do, so that comparing them is a comparison of a number or two.
            folded_ = !key.exactCase;
            wordsPerKey_ = (key.length + 7) / 8;
            words_.resize(n * wordsPerKey_);
        } else if (key.type == integerKey) {
            ints_.resize(n);
        } else {
            keys_.resize(n * key.length);
        }
    }

    // Reads the keys: false when expanded memory refused a mapping (nothing has moved).
    bool load() {
        for (std::size_t p = 0; p < origin_.size(); ++p) {
            const std::uint8_t* record = access_.one(std::uint32_t(first_ + std::int64_t(p)));
            if (record == nullptr) return false;
            if (!ints_.empty()) {
                ints_[p] = signedKey(record + key_.offset);
            } else if (wordsPerKey_ == 0) {
                std::memcpy(keys_.data() + p * key_.length, record + key_.offset, key_.length);
            } else {
                packText(record + key_.offset, words_.data() + p * wordsPerKey_);
            }
            origin_[p] = std::uint32_t(p);
        }
        return true;
    }

    // Record x comes before record y (indexes of the array).
    bool before(std::int64_t x, std::int64_t y) const {
        if (x == y) return false;
        const std::size_t kx = origin_[std::size_t(x - first_)];
        const std::size_t ky = origin_[std::size_t(y - first_)];
        if (!ints_.empty()) {
            if (ints_[kx] == ints_[ky]) return false;
            return (ints_[kx] < ints_[ky]) != key_.descending;
        }
        if (wordsPerKey_ == 0) {
            return compareKeys(keys_.data() + kx * key_.length, keys_.data() + ky * key_.length,
                               compared_) < 0;
        }
        const std::uint64_t* a = words_.data() + kx * wordsPerKey_;
        const std::uint64_t* b = words_.data() + ky * wordsPerKey_;
        for (std::size_t w = 0; w < wordsPerKey_; ++w) {
            if (a[w] != b[w]) return (a[w] < b[w]) != key_.descending;
        }
        return false;
    }

    void swap(std::int64_t x, std::int64_t y) {
        std::swap(origin_[std::size_t(x - first_)], origin_[std::size_t(y - first_)]);
    }

    // Moves the records to the places the view gives them, one cycle of the permutation
    // at a time and by swaps, so that a refused mapping leaves every record in the array:
    // false then.
    bool applyToRecords() {
        for (std::size_t start = 0; start < origin_.size(); ++start) {
            std::size_t p = start;
            while (origin_[p] != start) {
                const std::size_t from = origin_[p];
                std::uint8_t* a;
                std::uint8_t* b;
                if (!access_.pair(std::uint32_t(first_ + std::int64_t(p)),
                                  std::uint32_t(first_ + std::int64_t(from)), &a, &b))
                    return false;
                std::swap_ranges(a, a + size_, b);
                origin_[p] = std::uint32_t(p);
                p = from;
            }
            origin_[p] = std::uint32_t(p);
        }
        return true;
    }

  private:
    // An integer key: signed, little-endian, of 2, 4 or 8 bytes.
    std::int64_t signedKey(const std::uint8_t* p) const {
        if (key_.length == 2) {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        if (key_.length == 4) {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        std::int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }

    // The key's bytes, folded when letters compare without regard to case, as big-endian
    // numbers; the last one padded with zeros, the same for every key.
    void packText(const std::uint8_t* text, std::uint64_t* words) const {
        for (std::size_t w = 0; w < wordsPerKey_; ++w) {
            std::uint64_t word = 0;
            for (std::size_t b = w * 8; b < w * 8 + 8; ++b) {
                std::uint8_t c = b < key_.length ? text[b] : 0;
                if (folded_ && c >= 'A' && c <= 'Z') c = std::uint8_t(c + ('a' - 'A'));
                word = word << 8 | c;
            }
            words[w] = word;
        }
    }

    RecordAccess access_;
    SortKey key_;
    SortKey compared_;  // the key as it lies in the view
    std::int64_t first_;
    std::uint32_t size_;
    bool folded_ = false;
    std::size_t wordsPerKey_ = 0;  // text keys only
    // By the record's place when the sort began: text keys packed, integer keys as
    // numbers, floating-point keys as stored.
    std::vector<std::uint64_t> words_;
    std::vector<std::int64_t> ints_;
    std::vector<std::uint8_t> keys_;
    std::vector<std::uint32_t> origin_;  // by place now: where that record stood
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

QuicksortEnd quicksort(KeyView& s, RangeStack& stack, std::int64_t first, std::int64_t last) {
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

void combSort(KeyView& s, std::int64_t first, std::int64_t last) {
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
    const std::int64_t capacity = std::max(range.last - range.first, minimumStackSpan) / 4;
    const std::int64_t paragraphs = (capacity + 15) / 4;
    std::uint16_t segment = 0;
    bool quicksortFinished = false;
    if (capacity <= 0xFFFF && paragraphs <= maxWorkspaceParagraphs &&
        allocateConventional(static_cast<std::uint32_t>(paragraphs), &segment) ==
            ConventionalResult::ok) {
        RangeStack stack(conventionalBlock(segment), static_cast<std::uint32_t>(capacity));
        quicksortFinished = quicksort(sorter, stack, range.first, range.last) == QuicksortEnd::done;
        releaseConventional(segment);
    }
    // Without a workspace, or when the stack overflows, the comb sort takes the range as
    // it now lies.
    if (!quicksortFinished) combSort(sorter, range.first, range.last);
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
