// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_output.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tolmir::cli {

int unwrittenOutput(std::FILE* out, bool close) {
    errno = 0;
    int error = 0;
    if (std::fflush(out) != 0 || std::ferror(out) != 0) error = errno != 0 ? errno : EIO;
    if (close) {
        errno = 0;
        if (std::fclose(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    }
    return error;
}

int outputFailure(int error, RunView& view) {
    if (error == EPIPE) return closedPipeStatus;
    view.reportFailure(
        Status::ioError(std::string("cannot write to standard output: ") + std::strerror(error)));
    return 1;
}

}  // namespace tolmir::cli
