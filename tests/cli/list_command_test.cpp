// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/list_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "testing/rotation_database.h"
#include "testing/store_test.h"
#include "testing/temp_dir.h"
#include "util/file_system.h"

namespace tolmir::testing {
namespace {

class ListCommandTest : public StoreTest {};

// Every --list gives its name table back to the store: one process can list as often as
// it likes (the store has nine slots), and each list is the same.
TEST_F(ListCommandTest, ListsInOneProcessLeaveNothingInTheStore) {
    TempDir dir;
    rotationDatabase().copyInto(dir.path());
    std::string first;
    for (int i = 0; i < 12; ++i) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int rc = cli::runCommandLine({"--list", dir.path()}, systemFileSystem(), out, err);
        std::string listed;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;) listed += static_cast<char>(c);
        std::fclose(out);
        std::fclose(err);
        ASSERT_EQ(rc, 0) << "list " << i + 1;
        if (i == 0) first = listed;
        EXPECT_EQ(listed, first) << "list " << i + 1;
        EXPECT_EQ(expandedHandlesInUse(), 0);
        EXPECT_EQ(conventionalBlocksInUse(), 0);
    }
    EXPECT_NE(first, "");
}

}  // namespace
}  // namespace tolmir::testing
