// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/file_tests.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/library_error.h"
#include "testing/fault_file_system.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

class FileTests : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("NAME2.DAT", "x");
        dir_.write("name2.new", "x");
        dir_.write(".hidden", "x");
        dir_.write("READONLY.DAT", "x");
        ::chmod(dir_.file("READONLY.DAT").c_str(), 0444);
        dir_.makeDirectory("PAF/DATA");
    }
    testing::TempDir dir_;
    FileSystem& fs_ = systemFileSystem();
};

TEST_F(FileTests, FileExistsAnswers) {
    struct Case {
        std::string path;
        int answer;
    } cases[] = {
        {"NAME2.DAT", -1},  {"name2.dat", -1},  // the name part is matched without regard to case
        {"Name2.New", -1},  {".hidden", -1},   {"READONLY.DAT", -1},
        {"NAME2.DAT/", -1},              // one trailing "/" is dropped
        {"INDIV2.DAT", 0},  {"PAF", 0},  // a directory is not a file
        {"PAF/", 0},        {"paf/data", 0},   {"NONE/NAME2.DAT", 0},
        {"NAME2.DAT/X", 0}, {"NAME2.D*", 0},  // no wildcards
    };
    for (const Case& c : cases) {
        libraryErrorCode() = 99;
        EXPECT_EQ(fileExists(fs_, dir_.file(c.path)), c.answer) << c.path;
        EXPECT_EQ(libraryErrorCode(), 0) << c.path;
    }
}

TEST_F(FileTests, DirectoryExistsAnswers) {
    struct Case {
        std::string path;
        int answer;
    } cases[] = {
        {"PAF", -1},      {"PAF/", -1}, {"paf", -1},       {"PAF/DATA/", -1}, {"PAF/data", -1},
        {"NAME2.DAT", 0}, {"NONE", 0},  {"NONE/DATA/", 0}, {"PAF/DATA//", 0},  // only one trailing
                                                                               // "/" is dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directoryExists(fs_, dir_.file(c.path)), c.answer) << c.path;
        EXPECT_EQ(libraryErrorCode(), 0) << c.path;
    }
}

TEST_F(FileTests, RootsAndEmptyPaths) {
    EXPECT_EQ(directoryExists(fs_, "/"), -1);
    EXPECT_EQ(libraryErrorCode(), 0);
#if defined(_WIN32)
    // Drives are real there, and C: holds the system.
    EXPECT_EQ(directoryExists(fs_, "C:/"), -1);
    EXPECT_EQ(libraryErrorCode(), 0);
    EXPECT_EQ(directoryExists(fs_, "C:x"), 0);
#else
    for (const char* drive : {"A:/", "b:/", "C:/", "C:x"}) {
        EXPECT_EQ(directoryExists(fs_, drive), 0) << drive;  // there are no drives here
        EXPECT_EQ(libraryErrorCode(), 0);
    }
#endif
    EXPECT_EQ(fileExists(fs_, "/"), 0);
    EXPECT_EQ(fileExists(fs_, ""), 0);
    EXPECT_EQ(libraryErrorCode(), -1);
    EXPECT_EQ(directoryExists(fs_, ""), 0);
    EXPECT_EQ(libraryErrorCode(), -1);
}

TEST_F(FileTests, TrailingZeroBytesAreDropped) {
    std::string path = dir_.file("NAME2.DAT");
    path.push_back('\0');
    path.push_back('\0');
    EXPECT_EQ(fileExists(fs_, path), -1);
}

TEST_F(FileTests, RelativePathsLookInTheCurrentDirectory) {
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    int file = fileExists(fs_, "name2.DAT");
    int directory = directoryExists(fs_, "paf");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(file, -1);
    EXPECT_EQ(directory, -1);
}

// A system failure is the answer 0 with code 256 + the error number.
TEST_F(FileTests, SystemFailuresSetTheErrorCode) {
    testing::FaultFileSystem faulty(fs_);
    faulty.failAt(1, EIO, true);
    EXPECT_EQ(fileExists(faulty, dir_.file("NAME2.DAT")), 0);
    EXPECT_EQ(libraryErrorCode(), 256 + testing::platformError(EIO));
    faulty.failAt(1, EACCES, true);
    EXPECT_EQ(directoryExists(faulty, dir_.file("PAF")), 0);
    EXPECT_EQ(libraryErrorCode(), 256 + testing::platformError(EACCES));
}

#if !defined(_WIN32)  // POSIX permissions
TEST_F(FileTests, UnreadableDirectoryGivesTheSystemsErrorNumber) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    dir_.write("PAF/DATA/NAME2.DAT", "x");
    ::chmod(dir_.file("PAF/DATA").c_str(), 0300);                     // searchable, not listable
    EXPECT_EQ(fileExists(fs_, dir_.file("PAF/DATA/NAME2.DAT")), -1);  // exact name still found
    EXPECT_EQ(fileExists(fs_, dir_.file("PAF/DATA/name2.dat")), 0);
    EXPECT_EQ(libraryErrorCode(), 256 + testing::platformError(EACCES));
}
#endif

}  // namespace
}  // namespace tolmir
