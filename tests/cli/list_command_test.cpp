// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/list_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "cli/command_line.h"
#include "support/memory_emulation.h"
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

// Expanded memory that refuses to map a page from the k-th mapping on: a list is either
// the whole true list or none, with the refusal told.
TEST_F(ListCommandTest, AStoreThatFailsGivesNoListAtAll) {
    TempDir dir;
    rotationDatabase().copyInto(dir.path());
    const auto command = [&](const char* what, std::string* listed, std::string* said) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int rc = cli::runCommandLine({what, dir.path()}, systemFileSystem(), out, err);
        for (auto [file, text] : {std::pair{out, listed}, std::pair{err, said}}) {
            text->clear();
            std::rewind(file);
            for (int c; (c = std::fgetc(file)) != EOF;) *text += static_cast<char>(c);
            std::fclose(file);
        }
        return rc;
    };
    for (const char* what : {"--list", "--similar"}) {
        SCOPED_TRACE(what);
        std::string clean, said;
        ASSERT_EQ(command(what, &clean, &said), 0) << said;
        int refused = 0;
        // The first mapping fills the new table; refused, the table goes to conventional
        // memory, which refuses nothing.
        for (std::int32_t k = 2; k < 100000; ++k) {
            failMappingsFrom(k);
            std::string listed;
            const int rc = command(what, &listed, &said);
            failMappingsFrom(0);
            if (rc == 0) {
                EXPECT_EQ(listed, clean) << k;
                break;
            }
            ++refused;
            EXPECT_EQ(rc, 1) << k;
            EXPECT_EQ(listed, "") << k;
            EXPECT_NE(said, "") << k;
        }
        EXPECT_GT(refused, 0);
    }
}

}  // namespace
}  // namespace tolmir::testing
