// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/library_error.h"

namespace tolmir {

std::int16_t& libraryErrorCode() {
    static std::int16_t code = 0;
    return code;
}

}  // namespace tolmir
