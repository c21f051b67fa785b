#pragma once
// The rotation that ends a complete run: for NAME2, INDIV2 and MARR2, the .DAT file
// becomes .OLD (an existing .OLD is deleted first) and the .NEW file becomes .DAT. It is
// all or nothing, so that NAME2.DAT, INDIV2.DAT and MARR2.DAT are always one set.

#include "db/data_directory.h"
#include "support/status.h"

namespace tolmir {

// Before the first rename every .NEW file must be complete and synced (their writers
// sync them); the directory is synced here, and SIGINT, SIGTERM and SIGHUP are held off
// until the renames are over. Existing .OLD files are deleted before any rename. When a
// delete or rename fails, the renames already made are undone and the .NEW files
// removed; the failure's message then ends with what state the directory is in. A .DAT
// file that is missing (a first run into an empty output directory) just gets no .OLD.
Status rotateFiles(const DataDirectory& directory);

}  // namespace tolmir
