// SPDX-License-Identifier: GPL-3.0-or-later
// --apply on a disk that is full or read-only: the run is refused with the system's
// reason and leaves every file as it was. A small tmpfs stands in for the disk, so these
// run only where mounting is permitted (as root); elsewhere they are skipped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/directory_snapshot.h"
#include "testing/program.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

// A tmpfs of `size` mounted on a fresh directory for the test's lifetime.
class SmallDisk {
  public:
    SmallDisk(const TempDir& dir, const std::string& name, const std::string& size)
        : path_(dir.makeDirectory(name)) {
        mounted_ = std::system(
                       ("mount -t tmpfs -o size=" + size + " tolmir-test " + path_ + " 2>/dev/null")
                           .c_str()) == 0;
    }
    ~SmallDisk() {
        // A disk left mounted would keep the temporary directory and hide the next run's.
        if (mounted_ && std::system(("umount " + path_).c_str()) != 0)
            ADD_FAILURE() << "could not unmount " << path_;
    }
    bool mounted() const { return mounted_; }
    bool makeReadOnly() const {
        return std::system(("mount -o remount,ro " + path_ + " 2>/dev/null").c_str()) == 0;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

// A database of about 200 KB and five edits that the editor accepts.
void generate(const std::string& data, const std::string& edits) {
    ProgramResult gen =
        runProgram(TOLMIR_GEN_BINARY, {"--seed", "7", "--names", "200", "--individuals", "2000",
                                       "--marriages", "500", "--edits", edits, "5", data});
    ASSERT_EQ(gen.exitCode, 0) << gen.err;
}

void expectRefusedUnchanged(const std::vector<std::string>& args,
                            const std::vector<std::string>& watched, const std::string& reason) {
    std::vector<std::map<std::string, std::string>> before;
    for (const std::string& d : watched) before.push_back(snapshotDirectory(d));

    ProgramResult run = runProgram(TOLMIR_BINARY, args);

    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    for (std::size_t i = 0; i < watched.size(); ++i)
        EXPECT_EQ(snapshotDirectory(watched[i]), before[i]) << watched[i] << " changed";
}

TEST(FullDiskTest, OutputOnAFullDiskIsRefusedAndLeftAsItWas) {
    TempDir dir;
    SmallDisk disk(dir, "out", "64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const std::string data = dir.makeDirectory("data"), edits = dir.file("EDITS");
    generate(data, edits);
    // Refused before anything is written, with the room the new files need.
    expectRefusedUnchanged({"--apply", edits, "--output", disk.path(), data}, {data, disk.path()},
                           "there is no room for the new files on the disk of " + disk.path());
}

TEST(FullDiskTest, InPlaceOnAFullDiskIsRefusedAndLeftAsItWas) {
    TempDir dir;
    SmallDisk disk(dir, "data", "320k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const std::string edits = dir.file("EDITS");
    generate(disk.path(), edits);
    expectRefusedUnchanged({"--apply", edits, "--in-place", disk.path()}, {disk.path()},
                           "there is no room for the new files on the disk of " + disk.path());
}

// Each run keeps the .OLD set it replaces as a generation, so that a small disk fills up
// run by run: the run that no longer finds room for its new files is refused before it
// writes anything, saying how much it needs, with the generations it keeps named.
TEST(FullDiskTest, ARunWithoutRoomBesideTheGenerationsIsRefusedBeforeWritingAnything) {
    TempDir dir;
    SmallDisk disk(dir, "data", "1200k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    generate(disk.path(), dir.file("EDITS"));
    const std::string deleteFirst = dir.file("delete-first");
    std::FILE* f = std::fopen(deleteFirst.c_str(), "w");
    std::fputs("delete\t#1\n", f);
    std::fclose(f);
    int runs = 0;
    for (; runs < 8; ++runs) {
        const auto before = snapshotDirectory(disk.path());
        ProgramResult run =
            runProgram(TOLMIR_BINARY, {"--apply", deleteFirst, "--in-place", disk.path()});
        if (run.exitCode == 0) continue;
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("there is no room for the new files"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" KB, and "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the earlier generations in " + disk.path() + "TOLMIR.BAK/"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(snapshotDirectory(disk.path()) == before);
        break;
    }
    // Two runs at least kept a generation before the disk was full.
    EXPECT_GE(runs, 2);
    EXPECT_LT(runs, 8) << "the disk never filled up";
}

TEST(FullDiskTest, InPlaceInAReadOnlyDirectoryIsRefused) {
    TempDir dir;
    SmallDisk disk(dir, "data", "1m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const std::string edits = dir.file("EDITS");
    generate(disk.path(), edits);
    if (!disk.makeReadOnly()) GTEST_SKIP() << "remounting read-only is not permitted here";
    expectRefusedUnchanged({"--apply", edits, "--in-place", disk.path()}, {disk.path()},
                           disk.path());
}

}  // namespace
}  // namespace tolmir::testing
