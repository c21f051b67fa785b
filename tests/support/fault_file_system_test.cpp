// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/fault_file_system.h"

#include <gtest/gtest.h>

#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::FaultFileSystem;
using testing::TempDir;

// create, writeAt, writeAt, close: four operations.
Status writeTwice(FileSystem& fs, const std::string& path) {
    std::unique_ptr<File> file;
    Status s = fs.create(path, &file);
    if (s) s = file->writeAt(0, "abcd", 4);
    if (s) s = file->writeAt(4, "efgh", 4);
    if (s) s = file->close();
    return s;
}

TEST(FaultFileSystem, CountsEveryOperationIncludingThoseOfFiles) {
    TempDir dir;
    FaultFileSystem fs(systemFileSystem());
    ASSERT_TRUE(writeTwice(fs, dir.file("X")));
    EXPECT_EQ(fs.operationCount(), 4);
    EXPECT_EQ(fs.operations()[1], "writeAt " + dir.file("X"));
    EXPECT_FALSE(fs.injected());
}

TEST(FaultFileSystem, FailsTheKthOperationOnceOrFromThenOn) {
    TempDir dir;
    FaultFileSystem fs(systemFileSystem());
    fs.failAt(2, ENOSPC);
    Status s = writeTwice(fs, dir.file("X"));
    EXPECT_EQ(s.message(), "cannot write " + dir.file("X") + ": " + testing::systemReason(ENOSPC));
    EXPECT_EQ(s.systemError(), testing::platformError(ENOSPC));
    EXPECT_TRUE(fs.injected());

    // Once: the next operation goes through again.
    std::unique_ptr<File> file;
    EXPECT_TRUE(fs.openRead(dir.file("X"), &file));

    fs.failAt(3, EIO, true);
    EXPECT_TRUE(fs.openRead(dir.file("X"), &file));
    EXPECT_TRUE(fs.kindOf(dir.file("X")) == FileKind::regular);
    std::uint64_t size = 0;
    EXPECT_EQ(file->size(&size).message(),
              "cannot examine " + dir.file("X") + ": " + testing::systemReason(EIO));
    int error = 0;
    EXPECT_EQ(fs.kindOf(dir.file("X"), &error), FileKind::missing);
    EXPECT_EQ(error, testing::platformError(EIO));
}

TEST(FaultFileSystem, ShortWriteStoresPartOfTheData) {
    TempDir dir;
    FaultFileSystem fs(systemFileSystem());
    fs.shortWriteAt(3);
    Status s = writeTwice(fs, dir.file("X"));
    EXPECT_EQ(s.systemError(), testing::platformError(ENOSPC));
    EXPECT_EQ(dir.read("X"), "abcdef");
}

TEST(FaultFileSystem, RenameFailsLikeTheRealLayer) {
    TempDir dir;
    dir.write("A.NEW", "x");
    FaultFileSystem fs(systemFileSystem());
    fs.failAt(1, EACCES);
    Status s = fs.rename(dir.file("A.NEW"), dir.file("A.DAT"));
    EXPECT_EQ(s.message(), "cannot rename " + dir.file("A.NEW") + " to " + dir.file("A.DAT") +
                               ": " + testing::systemReason(EACCES));
    EXPECT_TRUE(dir.exists("A.NEW"));
    EXPECT_FALSE(dir.exists("A.DAT"));
}

}  // namespace
}  // namespace tolmir
