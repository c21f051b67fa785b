// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name table: one NameEntry for every name of NAME2.DAT, entries 0 to N, held for the
// whole run in the record array store. Entry 0 stays all zero: it stands for name number 0.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/array_store.h"
#include "support/control_block.h"
#include "util/status.h"

namespace tolmir {

// In the store an entry is 38 bytes, the fields in this order, numbers little-endian.
struct NameEntry {
    std::array<std::uint8_t, 16> name{};  // blank padded; all zero only in entry 0
    std::int32_t usageCount = 0;          // negative once the editor marked the name
    std::int32_t oldNumber = 0;           // the number in NAME2.DAT; 0 for an added entry
    std::int32_t leftLink = 0;            // new number of the left child; 0 = none
    std::int32_t rightLink = 0;           // new number of the right child; 0 = none
    std::int32_t newNumber = 0;           // number in the new files; 0 = dropped
    std::int16_t editMark = 0;            // 0 untouched, -1 marked, 1 respelled in place
};

constexpr int nameEntrySize = 38;
constexpr int nameEntryOldNumberPosition = 21;  // 1-based key position of oldNumber

void encodeNameEntry(const NameEntry& entry, std::uint8_t out[nameEntrySize]);
NameEntry decodeNameEntry(const std::uint8_t in[nameEntrySize]);

// Text assigned to a name is cut to 16 characters or padded with blanks.
std::array<std::uint8_t, 16> paddedName(std::string_view text);
// The name with trailing blanks removed.
std::string trimmedName(const NameEntry& entry);
// True for the root name: trimmed and made capital, "NAME".
bool isRootName(const NameEntry& entry);

class NameTable {
  public:
    // Creates a table of nameCount + 1 all-zero entries, expanded memory first and
    // conventional memory second. On failure, *failureLines holds the lines to show.
    static bool create(ControlBlock& cb, std::int32_t nameCount, NameTable* table,
                       std::vector<std::string>* failureLines);

    ArrayHandle handle() const { return handle_; }
    std::int32_t nameCount() const { return nameCount_; }  // N; entries are 0 to N

    // Whole entries by index; the pipeline never asks outside 0 to N. The store's refusal
    // (a mapping of expanded memory refused, say) leaves *entry, or the stored entry, as
    // it was and is kept as the table's failure: the entries then cannot be trusted.
    void get(std::int32_t index, NameEntry* entry) const;
    void put(std::int32_t index, const NameEntry& entry);
    // Entries index, index + 1, ... from `entries`, each unit of the store reached once.
    void putRun(std::int32_t index, const std::vector<NameEntry>& entries);

    // Entries first to last in index order, each unit of the store reached once:
    // update(index, entry) for each, and the entry stored back where it answers true.
    // update must not reach the store itself: the entries lie in its page frame meanwhile.
    template <typename Update>
    void updateEach(std::int32_t first, std::int32_t last, Update update);

    // The same for reading only: read(index, entry) for each entry first to last.
    template <typename Read>
    void readEach(std::int32_t first, std::int32_t last, Read read) const;

    // The store's sortArray over first..last by name (case folded) or by oldNumber;
    // the store's result code.
    std::int16_t sortByName(ControlBlock& cb, std::int32_t first, std::int32_t last);
    std::int16_t sortByOldNumber(ControlBlock& cb, std::int32_t first, std::int32_t last);
    // findElement: the first index in first..last whose name equals the key's name
    // without regard to case, or a value below 1.
    std::int32_t findName(ControlBlock& cb, const NameEntry& key, std::int32_t first,
                          std::int32_t last) const;
    // deleteElements with removeCount 1 over index..last; the store's result code.
    std::int16_t removeAt(ControlBlock& cb, std::int32_t index, std::int32_t last);

    // The first refusal of the store met by get, put or a run of entries, or ok: whatever
    // is made from the entries after it must not be kept. (The sorts, the search and
    // removeAt answer the store's code to their callers instead.)
    Status failure() const { return failure_; }

  private:
    // Keeps the store's `result` of `step` on entry `index` when it is the first failure.
    void noteStore(std::int16_t result, const char* step, std::int32_t index) const;

    ArrayHandle handle_ = 0;
    std::int32_t nameCount_ = 0;
    mutable Status failure_;
};

template <typename Update>
void NameTable::updateEach(std::int32_t first, std::int32_t last, Update update) {
    if (last < first) return;
    const ElementRunVisitor visit = [](void* context, std::int32_t index, std::int32_t count,
                                       std::uint8_t* records) {
        Update& u = *static_cast<Update*>(context);
        for (std::int32_t k = 0; k < count; ++k) {
            std::uint8_t* record = records + std::size_t(k) * nameEntrySize;
            NameEntry entry = decodeNameEntry(record);
            if (u(index + k, entry)) encodeNameEntry(entry, record);
        }
    };
    noteStore(visitElementRuns(handle_, first, last, visit, &update), "update", first);
}

template <typename Read>
void NameTable::readEach(std::int32_t first, std::int32_t last, Read read) const {
    if (last < first) return;
    const ElementRunVisitor visit = [](void* context, std::int32_t index, std::int32_t count,
                                       std::uint8_t* records) {
        Read& r = *static_cast<Read*>(context);
        for (std::int32_t k = 0; k < count; ++k)
            r(index + k, decodeNameEntry(records + std::size_t(k) * nameEntrySize));
    };
    noteStore(visitElementRuns(handle_, first, last, visit, &read), "read", first);
}

// A created table that releases its array in the store when it goes, so that no end of
// a run, early or not, keeps a slot of the store taken (the store has only nine).
class HeldNameTable {
  public:
    HeldNameTable() = default;
    ~HeldNameTable();
    HeldNameTable(const HeldNameTable&) = delete;
    HeldNameTable& operator=(const HeldNameTable&) = delete;

    // NameTable::create, into this holder.
    bool create(ControlBlock& cb, std::int32_t nameCount, std::vector<std::string>* failureLines);

    // Gives the array back to the store now rather than at the end.
    void release();
    // The table's failure (NameTable::failure), kept after release: a run asks for it
    // before anything made from the entries becomes the database.
    Status failure() const { return table_ ? table_->failure() : released_; }

    explicit operator bool() const { return table_.has_value(); }
    NameTable& operator*() { return *table_; }
    NameTable* operator->() { return &*table_; }
    const NameTable& operator*() const { return *table_; }
    const NameTable* operator->() const { return &*table_; }

  private:
    std::optional<NameTable> table_;
    Status released_;
};

// The lines shown when both creation requests fail, for the second request's code.
std::vector<std::string> nameTableFailureLines(std::int16_t code, std::int32_t nameCount);

}  // namespace tolmir
