// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting a second thread for work the run can also do in line. The new thread starts
// with the stop signals held off (HeldSignals), so that they reach the thread that shows
// the run; when the system gives no thread, the caller does the work itself. A
// std::jthread asks its work to stop (its stop token) and joins it when it goes, so that
// whatever the thread uses must be declared before it. What the threads pass each other
// goes through util/hand_off.h.

#include <functional>
#include <stop_token>
#include <thread>

#include "util/status.h"

namespace tolmir {

// Starts `work` on *thread, with the thread's stop token: false, with *thread untouched
// and `work` not run, when no thread is to be had.
bool startWorkerThread(std::jthread* thread, std::function<void(std::stop_token)> work);

// Inside a catch block: the exception being handled as the failure it stands for, so that
// a worker thread hands it to the thread that waits for it as any failure, and the run
// ends through its ordinary clean-up rather than std::terminate. Out of memory
// (std::bad_alloc) is the one a sound run meets.
Status caughtFailure();

// While one lives, startWorkerThread answers false, as a system out of threads does: for
// tests of the work done in line.
class RefusedThreads {
  public:
    RefusedThreads();
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;
};

}  // namespace tolmir
