// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests of the record array store and what is built on it: every slot free and the memory
// emulation at its start-up budgets before each test, and afterwards nothing left in use
// (a sort's workspace included) once the arrays are released.

#include <gtest/gtest.h>

#include "support/array_store.h"
#include "support/memory_emulation.h"

namespace tolmir::testing {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        releaseAllArrays();
        resetMemoryEmulation();
    }
    void TearDown() override {
        releaseAllArrays();
        EXPECT_EQ(expandedHandlesInUse(), 0);
        EXPECT_EQ(conventionalBlocksInUse(), 0);
        resetMemoryEmulation();
    }
};

}  // namespace tolmir::testing
