// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Usage counting: every name field of every individual and marriage that is not marked
// "D" adds one to the usageCount of the name it names.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "db/data_directory.h"
#include "pipeline/name_table.h"
#include "pipeline/run_view.h"
#include "util/status.h"

namespace tolmir {

// Counts INDIV2.DAT, then MARR2.DAT, of the data directory into the usageCount of
// entries 1 to N; the table must be in load order (entry k is name number k). Each pass
// is announced with its title and shows progress per record. The record counts are
// those of the files' headers. A field holding 0 or a number above N counts nothing.
//
// Both files are checked before either is counted: a missing file, or one shorter than
// its header says, is refused with a message naming it and the table is left as it was.
// A read failure leaves the table as it was too. (BackgroundCount below, started and
// finished at once.)
Status countNameUses(const DataDirectory& data, NameTable& table, RunView& view);

// The same count on a second thread, started before the names are loaded: the record
// files are read while the name file is. The thread that shows the run still shows both
// titles and the progress of every record, in their order, in finish().
class BackgroundCount {
  public:
    BackgroundCount() = default;
    // A count not finished is stopped: nothing it found is used.
    ~BackgroundCount();
    BackgroundCount(const BackgroundCount&) = delete;
    BackgroundCount& operator=(const BackgroundCount&) = delete;

    void start(const DataDirectory& data);
    // Shows the two passes as the count goes on, calling `alongside` (work that shows
    // nothing) once the first title is shown, and waits for the end. Then adds the uses
    // to the entries by their old numbers, wherever they stand in the table by then.
    // The Status and the table as countNameUses leaves them.
    Status finish(NameTable& table, RunView& view, const std::function<void()>& alongside);
    // Stops a count not finished and waits for its thread.
    void stop();

  private:
    void run(const DataDirectory& data);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Written by the counting thread under mutex_:
    bool opened_ = false;           // both files open (or failed to open)
    bool openFailed_ = false;       // and if not, nothing is shown
    std::int32_t totals_[2] = {};   // records of each file
    std::int32_t counted_[2] = {};  // records counted so far
    bool passDone_[2] = {};
    bool ended_ = false;
    Status status_;
    bool stopping_ = false;  // written by the owner
    std::vector<std::int32_t> banks_;
};

}  // namespace tolmir
