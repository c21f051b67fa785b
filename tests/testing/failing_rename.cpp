// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/failing_rename.h"

#include <cstdlib>

namespace tolmir::testing {

std::vector<std::string> failingRenameEnvironment(int failing, bool fromThenOn) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> entries = {
        "LD_PRELOAD=" + std::string(TOLMIR_FAILING_RENAME_LIBRARY),
        "TOLMIR_FAIL_RENAME=" + std::to_string(failing),
        "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":verify_asan_link_order=0"};
    if (fromThenOn) entries.push_back("TOLMIR_FAIL_RENAME_FROM_THEN_ON=1");
    return entries;
}

}  // namespace tolmir::testing
