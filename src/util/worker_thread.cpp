// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/worker_thread.h"

#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "util/held_signals.h"

namespace tolmir {
namespace {

std::atomic<int>& refusals() {
    static std::atomic<int> count{0};
    return count;
}

// The run's threads each allocate a few large buffers, seldom. In one arena what one
// phase gives back serves the next; an arena per thread keeps each one's pages resident,
// which made the peak about 2 MB larger, and the larger the more the phases overlap.
void shareOneArena() {
#if defined(__GLIBC__)
    static const bool shared = mallopt(M_ARENA_MAX, 1) == 1;
    (void)shared;
#endif
}

}  // namespace

bool startWorkerThread(std::jthread* thread, std::function<void(std::stop_token)> work) {
    if (refusals().load() > 0) return false;
    shareOneArena();   // before any thread's first allocation
    HeldSignals held;  // the new thread inherits the mask
    try {
        *thread = std::jthread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

Status caughtFailure() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (const std::exception& e) {
        return Status::ioError(std::string("internal failure: ") + e.what());
    } catch (...) {
        return Status::ioError("internal failure");
    }
}

RefusedThreads::RefusedThreads() {
    ++refusals();
}

RefusedThreads::~RefusedThreads() {
    --refusals();
}

}  // namespace tolmir
