// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name file's part of the database check.

#include <string>

#include "db/check_findings.h"
#include "util/file_system.h"

namespace tolmir::check {

// Checks NAME2.DAT at `path` (shown in findings as `label`): header count against the
// file's length, links in range, every name reached exactly once from name number 1, and
// the in-order walk in the name sort order. *nameCount gets the header count when the
// record files can be checked against it, else -1.
Status checkNameFile(FileSystem& fs, const std::string& path, const std::string& label,
                     Findings& findings, long* nameCount);

}  // namespace tolmir::check
