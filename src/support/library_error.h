#pragma once
// The support library's one last-error code (0 = none), set by the file tests, the
// screen services and the store, as the original library kept it.

#include <cstdint>

namespace tolmir {

std::int16_t& libraryErrorCode();

}  // namespace tolmir
