// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way work passes between two threads: a queue in order, from one thread that puts
// to one that takes, that either side may end, with a failure or without.
//
//   HandOff<Block> blocks(1);             // one waiting at most; HandOff<Call> calls; unbounded
//   producer: while (...) { fill(&b); if (!blocks.put(&b)) break; }  blocks.close();
//             or on a failure: blocks.fail(status);
//   consumer: while (blocks.take(&b)) use(b);   then blocks.status(): ok, or what failed
//
// Items are exchanged, not copied: put leaves in *item what its place held before (an
// item taken earlier, or a default one), and take leaves its old *item in the place it
// empties. Buffers so go round between the two threads and are never allocated again.
//
// Ending is one-way and either side's: the producer when it has no more (close) or cannot
// go on (fail); the consumer when it wants no more, so that a producer waiting for room is
// let go. After the end put refuses every item, and take still answers the items put
// before it, then false: a failure is seen after everything that came before it, as when
// the work is done in line. The first failure is the one kept.
//
// Every member may be called from either thread; the two sides' waits wake each other.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "util/status.h"

namespace tolmir {

template <typename T>
class HandOff {
  public:
    // At most `capacity` items wait; 0 for no limit, where put never waits.
    explicit HandOff(std::size_t capacity = 0) : capacity_(capacity) {
        places_.resize(capacity == 0 ? 4 : capacity);
    }
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    // Waits for room, then queues *item: false, with *item as it was, once ended.
    bool put(T* item) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ended_ || capacity_ == 0 || waiting_ < capacity_; });
            if (ended_) return false;
            if (waiting_ == places_.size()) grow();
            std::swap(places_[(first_ + waiting_) % places_.size()], *item);
            ++waiting_;
        }
        changed_.notify_all();
        return true;
    }

    // Waits for the next item: false once ended with none left.
    bool take(T* item) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ended_ || waiting_ > 0; });
            if (waiting_ == 0) return false;
            std::swap(places_[first_], *item);
            first_ = (first_ + 1) % places_.size();
            --waiting_;
        }
        changed_.notify_all();
        return true;
    }

    // Ends the hand-off without a failure.
    void close() { end(Status::ok()); }
    // Ends it with `failure` (not ok), unless a failure ended it before.
    void fail(Status failure) { end(std::move(failure)); }

    // The failure that ended the hand-off; ok while it goes on or when it was closed.
    Status status() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }

  private:
    void end(Status failure) {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
            if (failure_ && !failure) failure_ = std::move(failure);
        }
        changed_.notify_all();
    }

    // Only without a limit: twice the places, the waiting items first, in order.
    void grow() {
        std::vector<T> wider(places_.size() * 2);
        for (std::size_t k = 0; k < waiting_; ++k)
            std::swap(wider[k], places_[(first_ + k) % places_.size()]);
        places_.swap(wider);
        first_ = 0;
    }

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> places_;  // a ring: waiting_ items from first_ on
    std::size_t first_ = 0;
    std::size_t waiting_ = 0;
    bool ended_ = false;
    Status failure_;
};

}  // namespace tolmir
