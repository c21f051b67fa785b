// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Usage counting: every name field of every individual and marriage that is not marked
// "D" adds one to the usageCount of the name it names.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "db/data_directory.h"
#include "pipeline/handed_over_view.h"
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
// files are read while the name file is. The counting thread shows the run through a
// HandedOverView; the thread that shows the run passes it on, both titles and the
// progress of every record in their order, in showFirstPass() and finish().
class BackgroundCount {
  public:
    BackgroundCount() = default;
    BackgroundCount(const BackgroundCount&) = delete;
    BackgroundCount& operator=(const BackgroundCount&) = delete;

    void start(const DataDirectory& data);
    // After start(): shows the count up to the first pass's scale: false when it ended before,
    // with nothing shown (a file that cannot be counted), and finish() says why. Work
    // that shows nothing may run between this and finish() while the count goes on.
    bool showFirstPass(RunView& view);
    // Shows the rest of the two passes as the count goes on and waits for the end. Then
    // adds the uses to the entries by their old numbers, wherever they stand in the table
    // by then. The Status and the table as countNameUses leaves them.
    Status finish(NameTable& table, RunView& view);
    // Stops a count not finished and waits for its thread; nothing it found is used.
    void stop();

  private:
    void run(const DataDirectory& data, const std::stop_token& stop);

    // The counting thread's, until it ends the view: the thread that shows the run reads
    // them once the replay is over.
    Status status_;
    std::vector<std::int32_t> banks_;
    std::optional<HandedOverView> handed_;  // one for each start
    // Last, so that it is stopped and joined before what it uses goes.
    std::jthread thread_;
};

}  // namespace tolmir
