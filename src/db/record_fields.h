// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of an individual or marriage record that the system reads or changes: name
// fields, the record mark and the value groups. Every other byte passes through.
//
// Counting, rewriting and the check all go through these rules. They run for each of
// possibly millions of records, so they are written for a record kind known to the
// compiler: the loops over the layout's offsets unroll. The forms taking a RecordKind at
// run time are for the few places that handle one record at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>

#include "db/layout.h"

namespace tolmir {

enum class RecordKind { individual, marriage };

// The layout of one record kind, as constants.
template <RecordKind kind>
struct RecordShape;

template <>
struct RecordShape<RecordKind::individual> {
    static constexpr std::size_t size = layout::individualRecordSize;
    static constexpr std::size_t markOffset = layout::individualMarkOffset;
    static constexpr const auto& nameFields = layout::individualNameFields;
    static constexpr const auto& valueGroups4 = layout::individualValueGroups4;
    static constexpr const auto& valueGroups3 = layout::individualValueGroups3;
};

template <>
struct RecordShape<RecordKind::marriage> {
    static constexpr std::size_t size = layout::marriageRecordSize;
    static constexpr std::size_t markOffset = layout::marriageMarkOffset;
    static constexpr const auto& nameFields = layout::marriageNameFields;
    static constexpr const auto& valueGroups4 = layout::marriageValueGroups4;
    static constexpr const auto& valueGroups3 = layout::marriageValueGroups3;
};

template <RecordKind kind>
using RecordKindConstant = std::integral_constant<RecordKind, kind>;

// Calls f with RecordKindConstant<kind>, so that the code it reaches knows the kind.
template <class F>
decltype(auto) withRecordKind(RecordKind kind, F&& f) {
    if (kind == RecordKind::individual) return f(RecordKindConstant<RecordKind::individual>{});
    return f(RecordKindConstant<RecordKind::marriage>{});
}

// The two-byte number of a name field, low byte first.
inline std::uint16_t twoByteNumber(const std::uint8_t* field) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t v;
        std::memcpy(&v, field, 2);
        return v;
    }
    return static_cast<std::uint16_t>(field[0] | (field[1] << 8));
}

inline void storeTwoByteNumber(std::uint8_t* field, std::uint16_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(field, &value, 2);
        return;
    }
    field[0] = static_cast<std::uint8_t>(value & 0xFF);
    field[1] = static_cast<std::uint8_t>(value >> 8);
}

// True when the record mark (byte 11 of an individual, byte 28 of a marriage) is "D":
// the record takes no part in counting, is copied unchanged and is not checked.
template <RecordKind kind>
bool isMarked(const std::uint8_t* record) {
    return record[RecordShape<kind>::markOffset] == layout::deletedMark;
}

namespace record_fields_detail {

// Every field is read before f sees the first: f's stores could otherwise alias the
// record's bytes, and each later field would be read again after them.
template <RecordKind kind, class F, std::size_t... k>
inline void eachNameField(const std::uint8_t* record, F& f, std::index_sequence<k...>) {
    const std::uint16_t values[] = {twoByteNumber(record + RecordShape<kind>::nameFields[k])...};
    (f(k, values[k]), ...);
}

// Answers how many fields held a number above nameCount. Every old value is read, and
// given to watch, before the first is replaced: watch's stores could otherwise alias the
// record's bytes, and each later field would be read again after them.
template <RecordKind kind, class Watch, std::size_t... k>
inline int renumberEach(std::uint8_t* record, const std::uint16_t* newNumberOf,
                        std::uint16_t nameCount, Watch& watch, std::index_sequence<k...>) {
    const std::uint16_t old[] = {twoByteNumber(record + RecordShape<kind>::nameFields[k])...};
    (watch(old[k]), ...);
    const int above = ((old[k] > nameCount ? 1 : 0) + ... + 0);
    (storeTwoByteNumber(record + RecordShape<kind>::nameFields[k], newNumberOf[old[k]]), ...);
    return above;
}

// Cleared without a branch: millions of records pass, and their groups vary. Only the
// group's last byte can change, from 2 to 0. Each group is read as the widths a load
// takes whole, so that no read waits on bytes stored in parts.
template <std::size_t length>
inline void clearGroup(std::uint8_t* group) {
    static_assert(length == 3 || length == 4);
    std::uint16_t first = 0;
    std::memcpy(&first, group, 2);
    const bool zeroFirst = first == 0 && (length == 3 || group[2] == 0);
    std::uint8_t& last = group[length - 1];
    last = zeroFirst && last == 2 ? 0 : last;
}

template <RecordKind kind>
constexpr auto nameFieldIndices =
    std::make_index_sequence<std::size(RecordShape<kind>::nameFields)>{};

}  // namespace record_fields_detail

// Calls f(k, value) for name field k (0-based, in record order) of the record.
template <RecordKind kind, class F>
inline void forEachNameField(const std::uint8_t* record, F&& f) {
    record_fields_detail::eachNameField<kind>(record, f,
                                              record_fields_detail::nameFieldIndices<kind>);
}

// The largest number any name field of the record holds: one comparison then tells
// whether every field is within a name count.
template <RecordKind kind>
inline std::uint16_t highestNameField(const std::uint8_t* record) {
    std::uint16_t highest = 0;
    forEachNameField<kind>(
        record, [&](std::size_t, std::uint16_t v) { highest = v > highest ? v : highest; });
    return highest;
}

// A 4-byte group 00 00 00 02 or a 3-byte group 00 00 02 becomes all zero; any other
// group, and any other length, stays as it is.
inline void clearValueGroup(std::uint8_t* group, std::size_t length) {
    if (length == 4) record_fields_detail::clearGroup<4>(group);
    if (length == 3) record_fields_detail::clearGroup<3>(group);
}

// An ordinary record is renumbered in place: every name field v becomes newNumberOf[v]
// (the table has a place for every two-byte number, 0 for those above nameCount) and
// every value group is cleared by clearValueGroup. A record marked "D" stays as it is.
// Answers how many fields named a number above nameCount, and so became 0. Each old
// value of an ordinary record is given to watch(v) on the way, in one pass.
template <RecordKind kind, class Watch>
inline int renumberRecord(std::uint8_t* record, const std::uint16_t* newNumberOf,
                          std::uint16_t nameCount, Watch&& watch) {
    using Shape = RecordShape<kind>;
    if (isMarked<kind>(record)) return 0;
    const int above = record_fields_detail::renumberEach<kind>(
        record, newNumberOf, nameCount, watch, record_fields_detail::nameFieldIndices<kind>);
    for (std::size_t offset : Shape::valueGroups4)
        record_fields_detail::clearGroup<4>(record + offset);
    for (std::size_t offset : Shape::valueGroups3)
        record_fields_detail::clearGroup<3>(record + offset);
    return above;
}

template <RecordKind kind>
inline int renumberRecord(std::uint8_t* record, const std::uint16_t* newNumberOf,
                          std::uint16_t nameCount) {
    return renumberRecord<kind>(record, newNumberOf, nameCount, [](std::uint16_t) {});
}

// The same rules for a kind known only at run time.

inline std::size_t recordSize(RecordKind kind) {
    return withRecordKind(kind, [](auto k) { return RecordShape<k()>::size; });
}

// 0-based offsets of the record's name fields, in record order.
inline std::span<const std::size_t> nameFieldOffsets(RecordKind kind) {
    return withRecordKind(
        kind, [](auto k) { return std::span<const std::size_t>(RecordShape<k()>::nameFields); });
}
inline std::span<const std::size_t> valueGroup4Offsets(RecordKind kind) {
    return withRecordKind(
        kind, [](auto k) { return std::span<const std::size_t>(RecordShape<k()>::valueGroups4); });
}
inline std::span<const std::size_t> valueGroup3Offsets(RecordKind kind) {
    return withRecordKind(
        kind, [](auto k) { return std::span<const std::size_t>(RecordShape<k()>::valueGroups3); });
}

// The two-byte number of the name field at 1-based bytePosition.
inline std::uint16_t nameFieldValue(const std::uint8_t* record, std::size_t bytePosition) {
    return twoByteNumber(record + bytePosition - 1);
}
// Stores a two-byte number at 0-based offset.
inline void storeNameField(std::uint8_t* record, std::size_t offset, std::uint16_t value) {
    storeTwoByteNumber(record + offset, value);
}

inline bool isMarked(RecordKind kind, const std::uint8_t* record) {
    return withRecordKind(kind, [&](auto k) { return isMarked<k()>(record); });
}

}  // namespace tolmir
