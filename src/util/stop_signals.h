// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT, SIGTERM and SIGHUP end a run, but only through its own clean-up: the handlers
// just note the signal here, the one record of it for both front ends (the command line
// and the terminal session both install them), and the run, finding every later file operation
// refused (StoppableFileSystem), ends by its failure path: the partial .NEW files and
// the change list removed, the database files untouched. The rotation holds the signals
// off (HeldSignals), so one that arrives there is noted only once the files are replaced.

#include <string>

namespace tolmir {

// The numbers of the three stop signals, the same on every platform so that exit statuses
// (128 + N) and messages agree: POSIX's own, and on Windows what the console's control
// events are noted as (Ctrl+C and Ctrl+Break as SIGINT, closing the window as SIGHUP).
constexpr int hangUpSignal = 1;
constexpr int interruptSignal = 2;
constexpr int terminateSignal = 15;

// The signal noted, 0 when none was.
int stopSignal();
// The exit status of a run that failed or was refused: 128 + N when signal N stopped it,
// else 1.
int failedExitStatus();
// Notes a signal; safe inside a signal handler.
void noteStopSignal(int signal);
void forgetStopSignal();
// The signal noted, or else one of the three that is waiting, held off (HeldSignals):
// what a stretch of work that must not begin once a stop was asked for checks first.
int stopSignalNotedOrHeld();

// While it lives, SIGINT, SIGTERM and SIGHUP are noted and do nothing else, but for
// `wake`, which the handler calls next (it must be safe in a signal handler; the terminal
// session writes to the pipe its input loop waits on). A signal that the parent ignores
// (nohup) stays ignored. Starting forgets any signal noted before; the end puts the
// previous actions back and keeps what was noted. One lives at a time.
class StopSignals {
  public:
    explicit StopSignals(void (*wake)() = nullptr);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// "SIGTERM", "SIGINT", "SIGHUP" or "signal N".
std::string signalName(int signal);

#if defined(_WIN32)
// The console control handler StopSignals installs (a BOOL for a Windows control event),
// for tests that deliver an event as the system does: on a thread of its own.
int onConsoleControlEvent(unsigned long event);
#endif

}  // namespace tolmir
