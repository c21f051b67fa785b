// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/command_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::FaultFileSystem;
using testing::TempDir;

// Every command starts here, so each way a given path can be must end the same way in
// all of them: left to the command, cleaned up, or refused before anything is read.
TEST(CommandStart, EachKindOfPathIsLeftAloneRecoveredOrRefused) {
    enum class Setup { missing, plainFile, leftoverNewFile, unexaminable };
    const struct {
        const char* what;
        Setup setup;
        bool ok;
        bool isDirectory;
        std::size_t doneLines;
        const char* inMessage;
    } cases[] = {
        {"no such path", Setup::missing, true, false, 0, ""},
        {"a plain file", Setup::plainFile, true, false, 0, ""},
        {"a .NEW file a run left", Setup::leftoverNewFile, true, true, 1, ""},
        {"a path that cannot be examined", Setup::unexaminable, false, false, 0, "examine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.path();
        FaultFileSystem fs(systemFileSystem());
        switch (c.setup) {
            case Setup::missing:
                path = dir.file("gone/");
                break;
            case Setup::plainFile:
                dir.write("file", "x");
                path = dir.file("file");
                break;
            case Setup::leftoverNewFile:
                dir.write("NAME2.NEW", "half");
                break;
            case Setup::unexaminable:
                fs.failAt(1, EACCES);
                break;
        }
        std::vector<std::string> done;
        bool isDirectory = !c.isDirectory;
        const Status s = recoverAtStart(fs, path, &done, &isDirectory);
        EXPECT_EQ(s.isOk(), c.ok) << s.message();
        EXPECT_NE(s.message().find(c.inMessage), std::string::npos) << s.message();
        EXPECT_EQ(isDirectory, c.isDirectory);
        EXPECT_EQ(done.size(), c.doneLines);
        if (c.setup == Setup::leftoverNewFile) {
            EXPECT_FALSE(dir.exists("NAME2.NEW"));
        }
    }
}

}  // namespace
}  // namespace tolmir
