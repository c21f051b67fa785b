// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record count header that NAME2.DAT, INDIV2.DAT and MARR2.DAT begin with: bytes 2
// to 11 hold the count as decimal text.

#include <cstdint>
#include <string>

#include "util/file_system.h"

namespace tolmir {

// The count in bytes 2 to 11 of a header. Blanks are ignored wherever they stand. A
// sign may come first; digits follow, with at most one decimal point; the number ends
// at the first character that cannot continue it, and no digit at all gives 0. The
// value is rounded to the nearest whole number, halves away from zero, and held within
// the range of a 32-bit number.
std::int32_t parseRecordCount(const std::uint8_t* header21);

// Opens the file, reads its header and closes it. A file too short to hold the count
// is refused as bad data.
Status readRecordCount(FileSystem& fs, const std::string& path, std::int32_t* count);

// The 21-byte header of a name file written by this system: the count as text with a
// sign position (a blank or "-", then the digits) padded with blanks to ten characters,
// then " 0" and nine blanks.
std::string formatNameHeader(std::int32_t count);

}  // namespace tolmir
