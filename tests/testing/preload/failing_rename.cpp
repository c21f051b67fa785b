// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the real program with LD_PRELOAD, makes rename() and renameat() fail with EIO, as a
// disk or a network share may refuse one that every check allowed: TOLMIR_FAIL_RENAME=N fails the
// N-th rename of the process (counted from 1); with TOLMIR_FAIL_RENAME_FROM_THEN_ON set, that one
// and every later one. Every other rename goes to the system.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

namespace {

long renames = 0;

// Whether this rename, counted from 1, is to fail.
bool fails() {
    const char* failing = std::getenv("TOLMIR_FAIL_RENAME");
    const long n = failing ? std::atol(failing) : 0;
    ++renames;
    return n > 0 && (renames == n ||
                     (renames > n && std::getenv("TOLMIR_FAIL_RENAME_FROM_THEN_ON") != nullptr));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (fails()) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}

// The file layer renames relative to the directories it holds open.
extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
    using Rename = int (*)(int, const char*, int, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    if (fails()) {
        errno = EIO;
        return -1;
    }
    return real(fromDirectory, from, toDirectory, to);
}
