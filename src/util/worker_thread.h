// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting a second thread for work the run can also do in line. The new thread starts
// with the stop signals held off (HeldSignals), so that they reach the thread that shows
// the run; when the system gives no thread, the caller does the work itself.

#include <functional>
#include <thread>

#include "util/status.h"

namespace tolmir {

// Starts `work` on *thread: false, with *thread untouched and `work` not run, when no
// thread is to be had.
bool startWorkerThread(std::thread* thread, std::function<void()> work);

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
