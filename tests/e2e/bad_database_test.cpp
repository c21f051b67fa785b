// SPDX-License-Identifier: GPL-3.0-or-later
// Bad database files are refused before anything is written, with a message naming the
// file; --check names the same problems.

#include <gtest/gtest.h>

#include <filesystem>

#include "generated_database.h"

namespace tolmir::testing {
namespace {

struct Damage {
    const char* label;
    const char* file;  // the damaged file, as the message must name it
    void (*apply)(TempDir& dir);
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.label;
}

void setCount(TempDir& dir, const char* name, const char* count) {
    std::string bytes = dir.read(std::string("data/") + name);
    std::string text = count;
    text.resize(10, ' ');
    bytes.replace(1, 10, text);
    dir.write(std::string("data/") + name, bytes);
}

void cutEnd(TempDir& dir, const char* name) {
    std::string bytes = dir.read(std::string("data/") + name);
    dir.write(std::string("data/") + name, bytes.substr(0, bytes.size() - 5));
}

void removeFile(TempDir& dir, const char* name) {
    std::filesystem::remove(dir.file(std::string("data/") + name));
}

class BadDatabase : public GeneratedDatabase, public ::testing::WithParamInterface<Damage> {};

TEST_P(BadDatabase, IsRefusedNamingTheFileWithNothingWritten) {
    generate({"--names", "120", "--individuals", "300", "--marriages", "90", "--dictionary"}, 10);
    GetParam().apply(dir);
    DirectorySnapshot before = snapshot(data);

    ProgramResult list = runTolmir({"--list", data});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.out, "") << "a failed --list shows no list";
    EXPECT_NE(list.err.find(GetParam().file), std::string::npos) << list.err;

    ProgramResult inPlace = runTolmir({"--apply", edits, "--in-place", data});
    EXPECT_EQ(inPlace.exitCode, 1);
    EXPECT_NE(inPlace.err.find(GetParam().file), std::string::npos) << inPlace.err;
    ProgramResult toOutput = runTolmir({"--apply", edits, "--output", out, data});
    EXPECT_EQ(toOutput.exitCode, 1);
    EXPECT_NE(toOutput.err.find(GetParam().file), std::string::npos) << toOutput.err;
    EXPECT_EQ(snapshot(data), before);
    EXPECT_TRUE(snapshot(out).empty());

    ProgramResult check = runTolmir({"--check", data});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE((check.out + check.err).find(GetParam().file), std::string::npos)
        << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDatabase,
    ::testing::Values(
        Damage{"NameCountAboveTheLimit", "NAME2.DAT",
               [](TempDir& d) { setCount(d, "NAME2.DAT", "65536"); }},
        Damage{"NameFileShorterThanItsCount", "NAME2.DAT",
               [](TempDir& d) { cutEnd(d, "NAME2.DAT"); }},
        Damage{"NameFileMissing", "NAME2.DAT", [](TempDir& d) { removeFile(d, "NAME2.DAT"); }},
        Damage{"IndividualFileMissing", "INDIV2.DAT",
               [](TempDir& d) { removeFile(d, "INDIV2.DAT"); }},
        Damage{"IndividualFileShort", "INDIV2.DAT", [](TempDir& d) { cutEnd(d, "INDIV2.DAT"); }},
        Damage{"IndividualCountTooLarge", "INDIV2.DAT",
               [](TempDir& d) { setCount(d, "INDIV2.DAT", "301"); }},
        Damage{"MarriageFileMissing", "MARR2.DAT", [](TempDir& d) { removeFile(d, "MARR2.DAT"); }},
        Damage{"MarriageFileShort", "MARR2.DAT", [](TempDir& d) { cutEnd(d, "MARR2.DAT"); }},
        // A header that counts fewer records than the file holds: a rewrite would drop them.
        Damage{"MarriageCountZero", "MARR2.DAT holds 90 whole records beyond the 0",
               [](TempDir& d) { setCount(d, "MARR2.DAT", "0"); }},
        Damage{"MarriageCountText", "MARR2.DAT holds 90 whole records beyond the 0",
               [](TempDir& d) { setCount(d, "MARR2.DAT", "ninety"); }},
        Damage{"IndividualCountTooSmall", "INDIV2.DAT holds 50 whole records beyond the 250",
               [](TempDir& d) { setCount(d, "INDIV2.DAT", "250"); }},
        Damage{"NameCountZero", "NAME2.DAT", [](TempDir& d) { setCount(d, "NAME2.DAT", "0"); }},
        Damage{"NameCountText", "NAME2.DAT",
               [](TempDir& d) { setCount(d, "NAME2.DAT", "names"); }}));

TEST(Check, ASoundDatabasePassesAndOneWithNamesAboveTheCountFails) {
    TempDir dir;
    std::string sound = dir.makeDirectory("sound"), broken = dir.makeDirectory("broken");
    generateDatabase(sound, {"--names", "100", "--individuals", "200"});
    generateDatabase(broken, {"--names", "100", "--individuals", "2000", "--above-count"});
    ProgramResult good = runTolmir({"--check", sound});
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("sound"), std::string::npos) << good.out;
    ProgramResult bad = runTolmir({"--check", broken});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.out.find("INDIV2.DAT record"), std::string::npos) << bad.out;
    ProgramResult nowhere = runTolmir({"--check", dir.file("nowhere")});
    EXPECT_EQ(nowhere.exitCode, 1);
}

}  // namespace
}  // namespace tolmir::testing
