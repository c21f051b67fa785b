// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the real program with LD_PRELOAD, stops the process (SIGSTOP) just before
// its N-th file operation, TOLMIR_STOP_AT=N counted from 1 over every open, rename,
// removal, examination, listing and sync by name or relative to a directory: the test
// that started it then changes the files under it, as another user could at that moment,
// and lets it go on (SIGCONT). Every call goes on to the system.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdlib>

namespace {

std::atomic<long> operations{0};

void beforeOperation() {
    static const long stopAt = [] {
        const char* at = std::getenv("TOLMIR_STOP_AT");
        return at ? std::atol(at) : 0L;
    }();
    if (stopAt > 0 && ++operations == stopAt) ::raise(SIGSTOP);
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static const auto next = real<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    beforeOperation();
    return next(path, flags, mode);
}

int openat(int at, const char* path, int flags, ...) {
    static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    beforeOperation();
    return next(at, path, flags, mode);
}

int rename(const char* from, const char* to) {
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    beforeOperation();
    return next(from, to);
}

int renameat(int fromAt, const char* from, int toAt, const char* to) {
    static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    beforeOperation();
    return next(fromAt, from, toAt, to);
}

int unlink(const char* path) {
    static const auto next = real<int (*)(const char*)>("unlink");
    beforeOperation();
    return next(path);
}

int unlinkat(int at, const char* path, int flags) {
    static const auto next = real<int (*)(int, const char*, int)>("unlinkat");
    beforeOperation();
    return next(at, path, flags);
}

int stat(const char* path, struct stat* st) {
    static const auto next = real<int (*)(const char*, struct stat*)>("stat");
    beforeOperation();
    return next(path, st);
}

int lstat(const char* path, struct stat* st) {
    static const auto next = real<int (*)(const char*, struct stat*)>("lstat");
    beforeOperation();
    return next(path, st);
}

int fstatat(int at, const char* path, struct stat* st, int flags) {
    static const auto next = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    beforeOperation();
    return next(at, path, st, flags);
}

DIR* opendir(const char* path) {
    static const auto next = real<DIR* (*)(const char*)>("opendir");
    beforeOperation();
    return next(path);
}

int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    beforeOperation();
    return next(fd);
}

}  // extern "C"
