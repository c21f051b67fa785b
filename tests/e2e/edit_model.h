// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tests' own account of what an EDITS file does to the names of a database, worked
// out from the editor's rules on the old names and counts: for every old name number,
// the text its records must name afterwards, or nothing.

#include <string>
#include <vector>

#include "test_database.h"

namespace tolmir::testing {

struct EditModel {
    // Index = old name number. The folded text (capitals, trailing blanks removed) that a
    // record field naming this number must name after the run; "" when it must be 0.
    std::vector<std::string> expected;
    // Empty when every line was accepted; otherwise why the model could not go on.
    std::string error;
};

// `edits` is the EDITS file's text.
EditModel modelEdits(const TestDatabase& db, const std::string& edits);

}  // namespace tolmir::testing
