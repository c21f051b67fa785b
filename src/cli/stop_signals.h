#pragma once
// SIGINT, SIGTERM and SIGHUP during a run that writes: the handler only notes the signal,
// and the run, finding every later file operation refused (StoppableFileSystem), ends by
// its own clean-up: the partial .NEW files and the change list removed, the database
// files untouched. The rotation holds the signals off (HeldSignals), so one that arrives
// there is noted only once the files have been replaced.

#include <string>

namespace tolmir::cli {

class StopSignals {
  public:
    // Installs the handlers and forgets any signal noted before.
    StopSignals();
    // Puts the previous handlers back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that arrived, 0 when none did.
    static int caught();
};

// "SIGTERM", "SIGINT", "SIGHUP" or "signal N".
std::string signalName(int signal);

}  // namespace tolmir::cli
