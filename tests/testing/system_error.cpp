// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/system_error.h"

#include <cerrno>

#include "util/file_system.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tolmir::testing {

int platformError(int posixError) {
#if defined(_WIN32)
    switch (posixError) {
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EIO:
            return ERROR_IO_DEVICE;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EBUSY:
            return ERROR_SHARING_VIOLATION;
        default:
            return ERROR_GEN_FAILURE;
    }
#else
    return posixError;
#endif
}

std::string systemReason(int posixError) {
    const std::string message = fileFailure("x", "y", platformError(posixError)).message();
    return message.substr(std::string("cannot x y: ").size());
}

}  // namespace tolmir::testing
