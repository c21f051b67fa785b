#include "db/record_fields.h"

#include <cstring>

#include "db/layout.h"

namespace tolmir {

std::size_t recordSize(RecordKind kind) {
    return kind == RecordKind::individual ? layout::individualRecordSize
                                          : layout::marriageRecordSize;
}

std::span<const std::size_t> nameFieldOffsets(RecordKind kind) {
    if (kind == RecordKind::individual) return layout::individualNameFields;
    return layout::marriageNameFields;
}

std::span<const std::size_t> valueGroup4Offsets(RecordKind kind) {
    if (kind == RecordKind::individual) return layout::individualValueGroups4;
    return layout::marriageValueGroups4;
}

std::span<const std::size_t> valueGroup3Offsets(RecordKind kind) {
    if (kind == RecordKind::individual) return layout::individualValueGroups3;
    return layout::marriageValueGroups3;
}

std::uint16_t nameFieldValue(const std::uint8_t* record, std::size_t bytePosition) {
    const std::uint8_t* field = record + bytePosition - 1;
    return static_cast<std::uint16_t>(field[0] | (field[1] << 8));
}

void storeNameField(std::uint8_t* record, std::size_t offset, std::uint16_t value) {
    record[offset] = static_cast<std::uint8_t>(value & 0xFF);
    record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool isMarked(RecordKind kind, const std::uint8_t* record) {
    std::size_t mark =
        kind == RecordKind::individual ? layout::individualMarkOffset : layout::marriageMarkOffset;
    return record[mark] == layout::deletedMark;
}

void clearValueGroup(std::uint8_t* group, std::size_t length) {
    static constexpr std::uint8_t cleared4[] = {0, 0, 0, 2};
    static constexpr std::uint8_t cleared3[] = {0, 0, 2};
    if ((length == 4 && std::memcmp(group, cleared4, 4) == 0) ||
        (length == 3 && std::memcmp(group, cleared3, 3) == 0))
        std::memset(group, 0, length);
}

}  // namespace tolmir
