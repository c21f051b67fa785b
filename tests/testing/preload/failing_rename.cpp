// Loaded into the real program with LD_PRELOAD, makes rename() fail with EIO, as a disk
// or a network share may refuse one that every check allowed: TOLMIR_FAIL_RENAME=N fails
// the N-th rename of the process (counted from 1); with TOLMIR_FAIL_RENAME_FROM_THEN_ON
// set, that one and every later one. Every other rename goes to the system.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    static long count = 0;
    const char* failing = std::getenv("TOLMIR_FAIL_RENAME");
    const long n = failing ? std::atol(failing) : 0;
    ++count;
    if (n > 0 &&
        (count == n || (count > n && std::getenv("TOLMIR_FAIL_RENAME_FROM_THEN_ON") != nullptr))) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}
