// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The support library's one last-error code (0 = none): the store, the screen services
// and the file tests share it, so that a caller asks one place what the last operation
// that failed said, whichever part of the library it called.

#include <cstdint>

namespace tolmir {

std::int16_t& libraryErrorCode();

}  // namespace tolmir
