// SPDX-License-Identifier: GPL-3.0-or-later
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "util/standard_text.h"
#include "util/windows_text.h"

namespace tolmir {
namespace {

HANDLE handleOf(std::FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    return handle == -1 || handle == -2 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

// The C library words a write to a closed pipe as EINVAL; it is EPIPE, as on POSIX, so
// that the command ends with the closed pipe's status and says nothing. Windows says
// ERROR_NO_DATA once the reader has closed its end, Wine ERROR_PIPE_NOT_CONNECTED.
int errnoFor(DWORD error) {
    switch (error) {
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED:
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

bool writeToConsole(HANDLE console, std::string_view text) {
    const std::wstring wide = utf8ToWide(text);
    // In pieces, as older consoles refuse one write of more than about 64 KB; never between
    // the two halves of a surrogate pair.
    constexpr std::size_t piece = 8192;
    for (std::size_t done = 0; done < wide.size();) {
        std::size_t n = std::min(piece, wide.size() - done);
        if (done + n < wide.size() && IS_HIGH_SURROGATE(wide[done + n - 1])) --n;
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(n), &written, nullptr) ||
            written == 0) {
            errno = errnoFor(GetLastError());
            return false;
        }
        done += written;
    }
    return true;
}

bool writeToFile(HANDLE file, std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
        const DWORD n = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, n, &written, nullptr)) {
            errno = errnoFor(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

bool writeText(std::FILE* stream, std::string_view text) {
    // Whatever the C library still holds goes first, so that the order stays.
    if (std::fflush(stream) != 0) return false;
    const HANDLE handle = handleOf(stream);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) return writeToConsole(handle, text);
    return writeToFile(handle, text);
}

void writeLine(std::FILE* stream, std::string_view line) {
    writeText(stream, std::string(line) + '\n');
}

}  // namespace tolmir
