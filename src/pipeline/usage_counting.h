#pragma once
// Usage counting: every name field of every individual and marriage that is not marked
// "D" adds one to the usageCount of the name it names.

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
// A read failure leaves the table as it was too.
Status countNameUses(const DataDirectory& data, NameTable& table, RunView& view);

}  // namespace tolmir
