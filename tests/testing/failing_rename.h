// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The environment that loads the rename fault seam (tests/testing/preload) into the real
// program: its `failing`-th rename fails with EIO, and with `fromThenOn` every later one.

#include <string>
#include <vector>

namespace tolmir::testing {

// "NAME=value" entries; a sanitized build is told to let the seam come before its runtime.
std::vector<std::string> failingRenameEnvironment(int failing, bool fromThenOn = false);

}  // namespace tolmir::testing
