// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Offsets and sizes of the database files, shared by every reader and writer.
// docs/file-formats.md describes the formats in prose.

#include <cstddef>

namespace tolmir::layout {

// Every .DAT file starts with a header record; bytes 2 to 11 (1-based) hold the record
// count as decimal text.
constexpr std::size_t countTextOffset = 1;  // 0-based
constexpr std::size_t countTextLength = 10;
constexpr std::size_t headerReadLength = 21;

// NAME2.DAT: 21-byte records; record k + 1 holds name number k.
constexpr std::size_t nameRecordSize = 21;
constexpr std::size_t nameLeftLinkOffset = 0;
constexpr std::size_t nameFieldOffset = 2;
constexpr std::size_t nameFieldLength = 17;
constexpr std::size_t nameRightLinkOffset = 19;
constexpr std::size_t nameLength = 16;  // names held in memory, blank padded
constexpr long maxNameCount = 65535;    // two-byte name numbers cannot reach beyond

// INDIV2.DAT: 92-byte records; record r + 1 holds individual r.
constexpr std::size_t individualRecordSize = 92;
constexpr std::size_t individualMarkOffset = 10;  // byte 11
inline constexpr std::size_t individualNameFields[] = {
    0, 2, 4, 6, 8, 15, 17, 19, 21, 27, 29, 31, 33, 39, 41, 43, 45, 51, 53, 55, 57, 62, 67, 72};
inline constexpr std::size_t individualValueGroups4[] = {11, 23, 35, 47};
inline constexpr std::size_t individualValueGroups3[] = {59, 64, 69};

// MARR2.DAT: 28-byte records; record r + 1 holds marriage r.
constexpr std::size_t marriageRecordSize = 28;
constexpr std::size_t marriageMarkOffset = 27;  // byte 28
inline constexpr std::size_t marriageNameFields[] = {10, 12, 14, 16, 21};
inline constexpr std::size_t marriageValueGroups4[] = {6};
inline constexpr std::size_t marriageValueGroups3[] = {18};

constexpr unsigned char deletedMark = 'D';

// CHANGES.LST: 4-byte records, no header: subject then replacement, two-byte numbers.
constexpr std::size_t changeRecordSize = 4;

}  // namespace tolmir::layout
