// SPDX-License-Identifier: GPL-3.0-or-later
// --apply with --output and --in-place on generated databases.

#include <gtest/gtest.h>

#include <memory>

#include "generated_database.h"
#include "util/file_system.h"

namespace tolmir::testing {
namespace {

const std::vector<std::string> databaseOptions = {
    "--seed",      "11",  "--names",      "500",          "--individuals", "1500",
    "--marriages", "400", "--zero-count", "--dictionary", "--prefix-list"};

std::string swapCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

class ApplyTest : public GeneratedDatabase {};

TEST_F(ApplyTest, OutputWritesOnlyThereAndTheResultChecksSound) {
    generate(databaseOptions, 60);
    DirectorySnapshot before = snapshot(data);
    ProgramResult r = runTolmir({"--apply", edits, "--output", out, data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(data), before);

    DirectorySnapshot written = snapshot(out);
    for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"})
        EXPECT_EQ(written.count(name), 1u) << name;
    for (const auto& [name, bytes] : written)
        EXPECT_TRUE(name == "NAME2.DAT" || name == "INDIV2.DAT" || name == "MARR2.DAT" ||
                    name == "TOLMIR.DCT" || name == "TOLMIR.RPT")
            << "left behind: " << name;
    ProgramResult check = runTolmir({"--check", out});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    for (const char* title :
         {"Gathering information", "Re-ordering the names", "Establishing the new order of names",
          "Establishing the new INDIV2.DAT", "Establishing the new MARR2.DAT",
          "Clearing names no longer required", "Developing new left and right links",
          "Writing the new NAME2.DAT file"})
        EXPECT_NE(r.err.find(title), std::string::npos) << title;
}

TEST_F(ApplyTest, InPlaceKeepsTheOldFilesAndWritesWhatOutputWrites) {
    generate(databaseOptions, 60);
    DirectorySnapshot before = snapshot(data);
    ProgramResult toOutput = runTolmir({"--apply", edits, "--output", out, data});
    ASSERT_EQ(toOutput.exitCode, 0) << toOutput.err;
    ProgramResult inPlace = runTolmir({"--apply", edits, "--in-place", data});
    ASSERT_EQ(inPlace.exitCode, 0) << inPlace.err;

    DirectorySnapshot after = snapshot(data), output = snapshot(out);
    for (const std::string base : {"NAME2", "INDIV2", "MARR2"}) {
        EXPECT_EQ(after[base + ".OLD"], before[base + ".DAT"]) << base << ".OLD";
        EXPECT_EQ(after[base + ".DAT"], output[base + ".DAT"]) << base << ".DAT";
        EXPECT_EQ(after.count(base + ".NEW"), 0u);
    }
    EXPECT_EQ(after.count("CHANGES.LST"), 0u);
    ProgramResult check = runTolmir({"--check", data});
    EXPECT_EQ(check.exitCode, 0) << check.out;
}

TEST_F(ApplyTest, CaseOnlyEditsGoToTheTargetDictionary) {
    generate(databaseOptions);
    std::string name = uniqueNames(read(data), true).front();
    std::string respelled = swapCase(name);
    writeEdits("edit\t" + name + "\t" + respelled + "\n");
    std::string dictionary = dir.read("data/TOLMIR.DCT");

    ProgramResult toOutput = runTolmir({"--apply", edits, "--output", out, data});
    ASSERT_EQ(toOutput.exitCode, 0) << toOutput.err;
    EXPECT_EQ(dir.read("out/TOLMIR.DCT"), respelled + "\r\n");
    EXPECT_EQ(dir.read("data/TOLMIR.DCT"), dictionary);

    ProgramResult inPlace = runTolmir({"--apply", edits, "--in-place", data});
    ASSERT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_EQ(dir.read("data/TOLMIR.DCT"), dictionary + respelled + "\r\n");
}

TEST_F(ApplyTest, ZeroCountDeletionIsAReminderAndTheRunGoesOn) {
    generate(databaseOptions);
    std::string unused = uniqueNames(read(data), false).front();
    writeEdits("delete\t" + unused + "\n");
    ProgramResult r = runTolmir({"--apply", edits, "--output", out, data});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("line 1: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Reminder"), std::string::npos) << r.err;
    EXPECT_EQ(runTolmir({"--check", out}).exitCode, 0);
}

TEST_F(ApplyTest, LowerCaseFilesAreFoundAndKeepTheirCase) {
    generate({"--names", "80", "--individuals", "200", "--marriages", "50", "--lowercase-names"},
             5);
    ProgramResult r = runTolmir({"--apply", edits, "--in-place", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.names(), std::vector<std::string>({"data", "edits", "out"}));
    std::vector<std::string> files;
    for (const auto& [name, bytes] : snapshot(data))
        if (name != "tolmir.dct") files.push_back(name);  // made by a case-only edit, if any
    EXPECT_EQ(files,
              std::vector<std::string>({"indiv2.dat", "indiv2.old", "marr2.dat", "marr2.old",
                                        "name2.dat", "name2.old", "tolmir.fpr", "tolmir.rpt"}));
}

TEST_F(ApplyTest, ASecondRunIsRefusedWhileTheFirstHoldsTheDirectory) {
    generate(databaseOptions, 10);
    DirectorySnapshot before = snapshot(data);
    // Given: this process holds the lock a run takes on the data directory.
    std::unique_ptr<DirectoryLock> lock;
    ASSERT_TRUE(systemFileSystem().lockDirectory(data, &lock));

    ProgramResult inPlace = runTolmir({"--apply", edits, "--in-place", data});
    EXPECT_EQ(inPlace.exitCode, 1);
    EXPECT_NE(inPlace.err.find("in use"), std::string::npos) << inPlace.err;
    ProgramResult toOutput = runTolmir({"--apply", edits, "--output", out, data});
    EXPECT_EQ(toOutput.exitCode, 1);
    EXPECT_EQ(snapshot(data), before);
    EXPECT_TRUE(snapshot(out).empty());

    // And a run into an output directory that another run holds.
    lock.reset();
    ASSERT_TRUE(systemFileSystem().lockDirectory(out, &lock));
    toOutput = runTolmir({"--apply", edits, "--output", out, data});
    EXPECT_EQ(toOutput.exitCode, 1);
    EXPECT_NE(toOutput.err.find("in use"), std::string::npos) << toOutput.err;
    EXPECT_TRUE(snapshot(out).empty());
}

TEST_F(ApplyTest, OutputMustBeAnotherExistingDirectory) {
    generate(databaseOptions, 10);
    DirectorySnapshot before = snapshot(data);
    ProgramResult same = runTolmir({"--apply", edits, "--output", out + "../data", data});
    EXPECT_EQ(same.exitCode, 1);
    EXPECT_NE(same.err.find("is the data directory"), std::string::npos) << same.err;
    ProgramResult missing = runTolmir({"--apply", edits, "--output", dir.file("nowhere"), data});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
    EXPECT_EQ(snapshot(data), before);
}

// Name fields above the name count name no name and become 0; the run says how many, per
// file, counted here from the records themselves.
TEST_F(ApplyTest, SaysHowManyFieldsAboveTheNameCountItSetTo0) {
    generate({"--seed", "8", "--names", "100", "--individuals", "3000", "--marriages", "900",
              "--above-count"},
             5);
    TestDatabase db = read(data);
    const auto above = [&](const std::vector<std::string>& records,
                           const std::vector<std::size_t>& offsets, std::size_t mark) {
        long n = 0;
        for (const std::string& record : records)
            if (!isMarkedD(record, mark))
                for (std::size_t offset : offsets) n += fieldAt(record, offset) >= db.names.size();
        return n;
    };
    const long individuals = above(db.individuals, individualFieldOffsets(), individualMark);
    const long marriages = above(db.marriages, marriageFieldOffsets(), marriageMark);
    ASSERT_GT(individuals + marriages, 1) << "the generator made no field above the count";

    ProgramResult r = runTolmir({"--apply", edits, "--output", out, data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::pair<const char*, long> expected[] = {{"INDIV2.DAT", individuals},
                                                     {"MARR2.DAT", marriages}};
    for (const auto& [file, count] : expected) {
        const std::string line = std::string(file) + ": " + std::to_string(count) +
                                 (count == 1 ? " name field" : " name fields") +
                                 " above the name count set to 0\n";
        if (count > 0)
            EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err.find(std::string(file) + ": "), std::string::npos) << r.err;
    }
    ProgramResult check = runTolmir({"--check", out});
    EXPECT_EQ(check.exitCode, 0) << check.out;
}

// The counts on standard error are the report's, with their plurals; --report FILE gets the
// section appended to TOLMIR.RPT, and each run appends one more.
TEST_F(ApplyTest, TheCountsAndTheReportCopyAreTheSectionOfTheReport) {
    generate(databaseOptions);
    const std::vector<std::string> used = uniqueNames(read(data), true);
    ASSERT_GE(used.size(), 2u);
    writeEdits("delete\t" + used[0] + "\n");
    ProgramResult r =
        runTolmir({"--apply", edits, "--output", out, "--report", dir.file("copy.txt"), data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("TOLMIR has finished: 1 change applied (0 merges, 0 respellings, 1 "
                         "deletion), "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; the changes are told in " + out + "TOLMIR.RPT."), std::string::npos)
        << r.err;
    const std::string first = dir.read("out/TOLMIR.RPT");
    EXPECT_EQ(dir.read("copy.txt"), first);
    EXPECT_NE(first.find("\ndelete: " + used[0] + ": "), std::string::npos) << first;
    EXPECT_NE(first.find("\ncounts: 1 change applied (0 merges, 0 respellings, 1 deletion), "),
              std::string::npos)
        << first;

    // In place, twice: the second run's section follows the first's.
    writeEdits("edit\t" + used[1] + "\t" + swapCase(used[1]) + "\n");
    for (int run = 1; run <= 2; ++run) {
        r = runTolmir({"--apply", edits, "--in-place", "--report", dir.file("copy.txt"), data});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string report = dir.read("data/TOLMIR.RPT");
    const std::string second = dir.read("copy.txt");
    EXPECT_EQ(report.substr(report.size() - second.size()), second);
    EXPECT_EQ(report.find("== tolmir run, ", report.find("== tolmir run, ") + 1),
              report.size() - second.size());
    EXPECT_NE(report.find("\nrespell: "), std::string::npos) << report;
}

TEST_F(ApplyTest, AReportCopyOverADatabaseFileOrInAMissingDirectoryIsRefused) {
    generate(databaseOptions, 3);
    const DirectorySnapshot before = snapshot(data);
    for (const std::string& copy :
         {data + "name2.dat", data + "TOLMIR.RPT", dir.file("nowhere/copy.txt"), out}) {
        SCOPED_TRACE(copy);
        ProgramResult r = runTolmir({"--apply", edits, "--output", out, "--report", copy, data});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("--report " + copy), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(data), before);
        EXPECT_TRUE(snapshot(out).empty());
    }
}

}  // namespace
}  // namespace tolmir::testing
