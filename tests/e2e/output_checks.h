// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every database that an --apply run writes must satisfy, checked against the
// database it came from with the tests' own reader. Failures are reported as gtest
// failures naming the record and field.

#include <string>

#include "edit_model.h"
#include "test_database.h"

namespace tolmir::testing {

// The name tree: name 1 is the root name, an in-order walk reaches every name exactly
// once and in the name sort order.
void expectSoundTree(const TestDatabase& db);

// Every record keeps its bytes but for its name fields (and the value groups that are
// cleared); a record marked "D" keeps all of them; every name field of an ordinary record
// names the model's text for its old name, or 0. Every new name but the root is used.
void expectRecordsFollowModel(const TestDatabase& before, const TestDatabase& after,
                              const EditModel& model);

}  // namespace tolmir::testing
