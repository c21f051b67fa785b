#pragma once
// The parts of an individual or marriage record that the system reads or changes: name
// fields, the record mark and the value groups. Every other byte passes through.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tolmir {

enum class RecordKind { individual, marriage };

std::size_t recordSize(RecordKind kind);
// 0-based offsets of the record's name fields, in record order.
std::span<const std::size_t> nameFieldOffsets(RecordKind kind);
std::span<const std::size_t> valueGroup4Offsets(RecordKind kind);
std::span<const std::size_t> valueGroup3Offsets(RecordKind kind);

// The two-byte number, low byte first, of the name field at 1-based bytePosition.
std::uint16_t nameFieldValue(const std::uint8_t* record, std::size_t bytePosition);
// Stores a two-byte number at 0-based offset.
void storeNameField(std::uint8_t* record, std::size_t offset, std::uint16_t value);

// True when the record mark (byte 11 of an individual, byte 28 of a marriage) is "D":
// the record takes no part in counting and is copied unchanged.
bool isMarked(RecordKind kind, const std::uint8_t* record);

// A 4-byte group 00 00 00 02 or a 3-byte group 00 00 02 becomes all zero; any other
// group, and any other length, stays as it is.
void clearValueGroup(std::uint8_t* group, std::size_t length);

}  // namespace tolmir
