// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_table.h"

#include <cstring>

#include "db/name_order.h"
#include "support/array_store.h"
#include "support/record_sort.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

// Chooses only the wording of the failure lines; creation itself does not test it. A count of
// exactly 8500 still gets the advice about freeing memory, 8501 the one about too many names.
constexpr std::int32_t memoryNameLimit = 8500;

// memcpy rather than a cast, because packed records leave numbers unaligned: in a run, the second
// record starts at byte 38 and its usageCount at 54, which is no multiple of 4.
void put32(std::uint8_t* p, std::int32_t v) {
    std::memcpy(p, &v, 4);
}
std::int32_t get32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Shared by sortByName and findName, so that a search compares names by the same key that ordered
// them.
void setNameKey(ControlBlock& cb, ArrayHandle handle, std::int32_t first, std::int32_t last) {
    cb.arrayHandle = handle;
    cb.firstIndex = first;
    cb.lastIndex = last;
    cb.keyPosition = 0;
    cb.keyLength = 16;
    cb.keyType = textKey;
    cb.descending = 0;
    cb.exactCase = 0;
}

}  // namespace

// The store holds little-endian numbers; so does every machine this builds for, and the
// fields are copied one by one so that the struct's padding never reaches the store.
void encodeNameEntry(const NameEntry& entry, std::uint8_t out[nameEntrySize]) {
    std::memcpy(out, entry.name.data(), 16);
    put32(out + 16, entry.usageCount);
    // Offset 20 here is position 21 in nameEntryOldNumberPosition, which counts from 1; moving
    // this field means changing that constant and decodeNameEntry too.
    put32(out + 20, entry.oldNumber);
    put32(out + 24, entry.leftLink);
    put32(out + 28, entry.rightLink);
    put32(out + 32, entry.newNumber);
    std::memcpy(out + 36, &entry.editMark, 2);
}

NameEntry decodeNameEntry(const std::uint8_t in[nameEntrySize]) {
    NameEntry entry;
    std::memcpy(entry.name.data(), in, 16);
    entry.usageCount = get32(in + 16);
    entry.oldNumber = get32(in + 20);
    entry.leftLink = get32(in + 24);
    entry.rightLink = get32(in + 28);
    entry.newNumber = get32(in + 32);
    std::memcpy(&entry.editMark, in + 36, 2);
    return entry;
}

std::array<std::uint8_t, 16> paddedName(std::string_view text) {
    std::array<std::uint8_t, 16> name;
    name.fill(' ');
    const std::size_t n = text.size() < 16 ? text.size() : 16;
    std::memcpy(name.data(), text.data(), n);
    return name;
}

// Only blanks are trimmed, so an all-blank name gives an empty string, while the zero bytes of
// entry 0 stay and give 16 characters.
std::string trimmedName(const NameEntry& entry) {
    std::size_t n = entry.name.size();
    while (n > 0 && entry.name[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(entry.name.data()), n);
}

bool isRootName(const NameEntry& entry) {
    return isRootName(entry.name.data(), entry.name.size());
}

bool NameTable::create(ControlBlock& cb, std::int32_t nameCount, NameTable* table,
                       std::vector<std::string>* failureLines) {
    std::uint8_t zero[nameEntrySize] = {};
    std::int16_t result = 0;
    for (std::int16_t kind : {expandedMemory, conventionalMemory}) {
        cb.elementSize = nameEntrySize;
        // One more than the names, for entry 0: 3 names take 4 elements, indexes 0 to 3.
        cb.elementCount = nameCount + 1;
        cb.memoryKind = kind;
        result = createArray(zero, cb);
        if (result > 0) {
            table->handle_ = result;
            table->nameCount_ = nameCount;
            return true;
        }
    }
    // Reached when both kinds of memory were refused; result then holds the code of the second
    // request.
    if (failureLines != nullptr) *failureLines = nameTableFailureLines(result, nameCount);
    return false;
}

HeldNameTable::~HeldNameTable() {
    release();
}

void HeldNameTable::release() {
    if (table_) {
        released_ = table_->failure();
        releaseArray(table_->handle());
    }
    table_.reset();
}

bool HeldNameTable::create(ControlBlock& cb, std::int32_t nameCount,
                           std::vector<std::string>* failureLines) {
    NameTable table;
    if (!NameTable::create(cb, nameCount, &table, failureLines)) return false;
    table_ = table;
    released_ = Status::ok();
    return true;
}

void NameTable::noteStore(std::int16_t result, const char* step, std::int32_t index) const {
    if (result == 0 || !failure_) return;
    failure_ = Status::ioError("the table of names in memory failed: the " + std::string(step) +
                               " of entry " + std::to_string(index) + " was refused (error " +
                               std::to_string(result) + "): the names in memory cannot be trusted");
}

void NameTable::get(std::int32_t index, NameEntry* entry) const {
    std::uint8_t record[nameEntrySize];
    const std::int16_t result = getElement(handle_, index, record);
    if (result == 0) *entry = decodeNameEntry(record);
    noteStore(result, "read", index);
}

void NameTable::put(std::int32_t index, const NameEntry& entry) {
    std::uint8_t record[nameEntrySize];
    encodeNameEntry(entry, record);
    noteStore(putElement(handle_, index, record), "store", index);
}

void NameTable::putRun(std::int32_t index, const std::vector<NameEntry>& entries) {
    if (entries.empty()) return;
    struct Run {
        const std::vector<NameEntry>& entries;
        std::int32_t index;
    } run{entries, index};
    const ElementRunVisitor store = [](void* context, std::int32_t first, std::int32_t count,
                                       std::uint8_t* records) {
        const Run& r = *static_cast<const Run*>(context);
        for (std::int32_t k = 0; k < count; ++k)
            encodeNameEntry(r.entries[std::size_t(first - r.index + k)],
                            records + std::size_t(k) * nameEntrySize);
    };
    noteStore(visitElementRuns(handle_, index,
                               index + static_cast<std::int32_t>(entries.size()) - 1, store, &run),
              "store", index);
}

std::int16_t NameTable::sortByName(ControlBlock& cb, std::int32_t first, std::int32_t last) {
    setNameKey(cb, handle_, first, last);
    return sortArray(cb);
}

std::int16_t NameTable::sortByOldNumber(ControlBlock& cb, std::int32_t first, std::int32_t last) {
    cb.arrayHandle = handle_;
    cb.firstIndex = first;
    cb.lastIndex = last;
    cb.keyPosition = nameEntryOldNumberPosition;
    cb.keyLength = 4;
    cb.keyType = integerKey;
    cb.descending = 0;
    return sortArray(cb);
}

std::int32_t NameTable::findName(ControlBlock& cb, const NameEntry& key, std::int32_t first,
                                 std::int32_t last) const {
    std::uint8_t record[nameEntrySize];
    encodeNameEntry(key, record);
    setNameKey(cb, handle_, first, last);
    return findElement(record, cb);
}

// nameCount_ is not lowered, so nameCount() still answers the count given at creation; the caller
// keeps track of the shorter range.
std::int16_t NameTable::removeAt(ControlBlock& cb, std::int32_t index, std::int32_t last) {
    cb.arrayHandle = handle_;
    cb.firstIndex = index;
    cb.lastIndex = last;
    cb.removeCount = 1;
    std::uint8_t unused[nameEntrySize] = {};
    return deleteElements(unused, cb);
}

std::vector<std::string> nameTableFailureLines(std::int16_t code, std::int32_t nameCount) {
    std::vector<std::string> lines = {"An error occurred while creating the array for names."};
    if (code != -1) {
        lines.push_back("Error was" + std::to_string(code));
        return lines;
    }
    lines.push_back("Error was lack of memory.");
    lines.push_back("");
    if (nameCount > memoryNameLimit) {
        lines.push_back("You have too many names in the NAME2.DAT file for Quentivarro!");
        lines.push_back(
            "Please write to the author of this program for help with larger databases.");
    } else {
        lines.push_back(
            "You did not have sufficient memory for Quentivarro to load all your names.");
        lines.push_back("In 640K of RAM, you should be able to handle approximately 8500 names.");
        lines.push_back("You need to made more memory available to Quentivarro.");
        lines.push_back("Remove TSR's or other programs from memory and run again.");
    }
    return lines;
}

}  // namespace tolmir
