#include "util/worker_thread.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "util/held_signals.h"

namespace tolmir {
namespace {

std::atomic<int>& refusals() {
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

bool startWorkerThread(std::thread* thread, std::function<void()> work) {
    if (refusals().load() > 0) return false;
    HeldSignals held;  // the new thread inherits the mask
    try {
        *thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

RefusedThreads::RefusedThreads() {
    ++refusals();
}

RefusedThreads::~RefusedThreads() {
    --refusals();
}

}  // namespace tolmir
