// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <io.h>

#include "util/standard_streams.h"

namespace tolmir {

bool openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // -1: no handle; -2: a process without a console or redirection for it.
        const intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2) continue;
        const int opened = _open("NUL", _O_RDWR | _O_BINARY);
        if (opened < 0) return false;
        if (opened != fd) {
            const bool placed = _dup2(opened, fd) == 0;
            _close(opened);
            if (!placed) return false;
        }
    }
    return true;
}

// Windows has no SIGPIPE: a write to a closed pipe fails like any other write.
void ignoreBrokenPipes() {}

}  // namespace tolmir
