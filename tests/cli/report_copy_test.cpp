// SPDX-License-Identifier: GPL-3.0-or-later
// The copy of the change report that --report FILE writes: when a step of writing it fails,
// the copy an earlier run left there is still whole, and the message names the file.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/command_line_run.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

const std::string earlierCopy = "the copy an earlier run left\n";

std::vector<std::string> applyArgs(const TempDir& dir, const std::string& data) {
    return {"--apply",  rotationDatabase().edits, "--in-place",
            "--report", dir.file("copy.txt"),     data};
}

// The database in dir/data, and the copy an earlier run left at dir/copy.txt.
std::string withEarlierCopy(TempDir& dir) {
    std::string data = dir.makeDirectory("data");
    writeFiles(data, rotationDatabase().files);
    dir.write("copy.txt", earlierCopy);
    return data;
}

// The last operation of the run that is `operation` on a file named copy.txt*, 1-based.
long lastOnCopy(const std::vector<std::string>& log, const std::string& operation) {
    for (std::size_t k = log.size(); k > 0; --k)
        if (log[k - 1].rfind(operation + " ", 0) == 0 &&
            log[k - 1].find("copy.txt") != std::string::npos)
            return static_cast<long>(k);
    return 0;
}

TEST(ReportCopy, AFailedWriteLeavesTheEarlierCopyWhole) {
    const RotationDatabase& db = rotationDatabase();
    std::vector<std::string> log;
    {
        TempDir dir;
        const std::string data = withEarlierCopy(dir);
        FaultFileSystem fs(systemFileSystem());
        fs.skipSyncs(true);
        ASSERT_EQ(runCommandLineIn(fs, applyArgs(dir, data)).rc, 0);
        log = fs.operations();
    }
    for (const char* operation : {"create", "append", "sync", "close", "rename"}) {
        SCOPED_TRACE(operation);
        const long k = lastOnCopy(log, operation);
        ASSERT_GT(k, 0);
        TempDir dir;
        const std::string data = withEarlierCopy(dir);
        FaultFileSystem fs(systemFileSystem());
        fs.skipSyncs(true);
        fs.failAt(k, EIO);
        const CommandLineOutcome run = runCommandLineIn(fs, applyArgs(dir, data));
        EXPECT_EQ(run.rc, 1);
        EXPECT_NE(run.said.find(dir.file("copy.txt") + ": " + systemReason(EIO) +
                                " (the copy of the change report for --report; the database "
                                "files were replaced"),
                  std::string::npos)
            << run.said;
        EXPECT_EQ(run.said.find(".tmp"), std::string::npos) << run.said;
        EXPECT_EQ(dir.read("copy.txt"), earlierCopy);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"copy.txt", "data"}));
        EXPECT_EQ(db.whichSet(data), "new");
    }
}

}  // namespace
}  // namespace tolmir::testing
