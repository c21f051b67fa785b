// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of the system, in the data directory and in OUTDIR, must be a regular file:
// a symbolic link (to a file, or dangling), a FIFO is refused by every command before
// anything is read through it or written, naming it. A file the program creates is
// created afresh, so that a second name of another file is never written through.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "generated_database.h"

namespace tolmir::testing {
namespace {

namespace stdfs = std::filesystem;

const char* const systemFiles[] = {
    "NAME2.DAT", "NAME2.NEW", "NAME2.OLD",   "INDIV2.DAT", "INDIV2.NEW", "INDIV2.OLD", "MARR2.DAT",
    "MARR2.NEW", "MARR2.OLD", "CHANGES.LST", "TOLMIR.DCT", "TOLMIR.PFX", "TOLMIR.JNL"};

enum class Kind { linkToAFile, danglingLink, fifo };

struct Planted {
    bool inOutput;  // in OUTDIR rather than the data directory
    const char* name;
    Kind kind;
};

std::string kindLabel(Kind kind) {
    switch (kind) {
        case Kind::linkToAFile:
            return "LinkToAFile";
        case Kind::danglingLink:
            return "DanglingLink";
        case Kind::fifo:
            return "Fifo";
    }
    return "";
}

void PrintTo(const Planted& p, std::ostream* os) {
    *os << (p.inOutput ? "out/" : "data/") << p.name << " " << kindLabel(p.kind);
}

bool isStillPlanted(const std::string& path, Kind kind) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    return kind == Kind::fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode);
}

class NonRegularFile : public GeneratedDatabase, public ::testing::WithParamInterface<Planted> {
  protected:
    // Puts the entry in place: a file already there moves to outside/ first (a link then
    // points at it), so that whatever is read or written through the entry shows there.
    std::string plant() {
        const Planted& p = GetParam();
        outside = dir.makeDirectory("outside");
        std::string path = (p.inOutput ? out : data) + p.name;
        const std::string moved = outside + p.name;
        if (stdfs::exists(path))
            stdfs::rename(path, moved);
        else
            dir.write(std::string("outside/") + p.name, "bytes that must stay");
        switch (p.kind) {
            case Kind::linkToAFile:
                EXPECT_EQ(::symlink(moved.c_str(), path.c_str()), 0);
                break;
            case Kind::danglingLink:
                EXPECT_EQ(::symlink((outside + "absent").c_str(), path.c_str()), 0);
                break;
            case Kind::fifo:
                EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
        }
        return path;
    }
    std::string outside;
};

TEST_P(NonRegularFile, IsRefusedByEveryCommandNamingIt) {
    generate({"--seed", "3", "--names", "60", "--individuals", "150", "--marriages", "40",
              "--dictionary", "10", "--prefix-list", "5"},
             8);
    const std::string path = plant();
    const DirectorySnapshot data0 = snapshot(data), out0 = snapshot(out),
                            outside0 = snapshot(outside);
    const std::string kindText = GetParam().kind == Kind::fifo ? " is a FIFO, not a regular file"
                                                               : " is a symbolic link, not a "
                                                                 "regular file";

    std::vector<std::vector<std::string>> commands = {{"--apply", edits, "--output", out, data}};
    if (!GetParam().inOutput) {
        commands.push_back({"--list", data});
        commands.push_back({"--check", data});
        commands.push_back({"--apply", edits, "--in-place", data});
        commands.push_back({"--restore", data});
    }
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front() + (command.size() > 2 ? " " + command[2] : ""));
        ProgramResult r = runTolmir(command);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("tolmir: " + path + kindText), std::string::npos) << r.err;
        if (command.front() != "--check") {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(snapshot(data), data0);
        EXPECT_EQ(snapshot(out), out0);
        EXPECT_EQ(snapshot(outside), outside0);
        EXPECT_FALSE(stdfs::exists(outside + "absent"));
        EXPECT_TRUE(isStillPlanted(path, GetParam().kind));
    }
}

std::vector<Planted> everyPlace() {
    std::vector<Planted> all;
    for (const bool inOutput : {false, true})
        for (const char* name : systemFiles)
            for (Kind kind : {Kind::linkToAFile, Kind::danglingLink, Kind::fifo})
                all.push_back({inOutput, name, kind});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Planted>& info) {
    std::string name = std::string(info.param.inOutput ? "Out" : "Data") + info.param.name +
                       kindLabel(info.param.kind);
    std::erase(name, '.');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Places, NonRegularFile, ::testing::ValuesIn(everyPlace()), caseName);

// A change list left as a second name (a hard link) of another file is a regular file; the
// run makes its own list afresh instead of writing its records into that file.
TEST(CreatedFiles, AHardLinkedChangeListLeavesTheOtherFileAlone) {
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "--in-place" : "--output");
        TempDir dir;
        const std::string data = dir.makeDirectory("data"), out = dir.makeDirectory("out");
        const std::string edits = dir.file("edits");
        generateDatabase(
            data, {"--seed", "2", "--names", "80", "--individuals", "200", "--edits", edits, "12"});
        const std::string other = std::string(400, 'k');
        dir.write("other", other);
        const std::string list = (inPlace ? data : out) + "CHANGES.LST";
        ASSERT_EQ(::link(dir.file("other").c_str(), list.c_str()), 0);
        std::vector<std::string> args = {"--apply", edits};
        if (inPlace)
            args.push_back("--in-place");
        else
            args.insert(args.end(), {"--output", out});
        args.push_back(data);
        ProgramResult r = runTolmir(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(dir.read("other"), other);
        EXPECT_FALSE(stdfs::exists(list));
    }
}

}  // namespace
}  // namespace tolmir::testing
