// SPDX-License-Identifier: GPL-3.0-or-later
// `tolmir --restore` through the real binary: after a run it gives back the files of
// before the run byte for byte, and a second restore gives back the run's result; every
// refusal exits 1 with a message naming the file and the problem, and changes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "generated_database.h"
#include "rotation/old_set_record.h"
#include "util/crc32.h"
#include "util/file_system.h"

namespace tolmir::testing {
namespace {

namespace sfs = std::filesystem;

const char* const datNames[] = {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"};

class Restore : public GeneratedDatabase {
  protected:
    // A database, and a run over it that kept the originals as .OLD.
    void runOnce() {
        generate({"--seed", "11", "--names", "200", "--individuals", "600", "--marriages", "150",
                  "--dictionary", "10"},
                 12);
        before = snapshot(data);
        ProgramResult run = runTolmir({"--apply", edits, "--in-place", data});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        afterRun = snapshot(data);
    }

    std::string path(const std::string& name) const { return data + name; }

    DirectorySnapshot before, afterRun;
};

TEST_F(Restore, GivesBackTheOriginalsAndASecondRestoreTheRunsResult) {
    runOnce();
    // A .NEW file of a run that stopped early: recovery removes it first.
    dir.write("data/INDIV2.NEW", "partial");
    ProgramResult first = runTolmir({"--restore", data});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("INDIV2.NEW was left behind"), std::string::npos) << first.err;
    DirectorySnapshot restored = snapshot(data);
    for (const char* name : datNames) {
        const std::string base = std::string(name).substr(0, std::string(name).size() - 4);
        EXPECT_EQ(restored[name], before[name]) << name;
        EXPECT_EQ(restored[base + ".OLD"], afterRun[name]) << name;
    }
    EXPECT_EQ(restored.count("INDIV2.NEW"), 0u);
    EXPECT_EQ(runTolmir({"--check", data}).exitCode, 0);
    // Its section of the change report: the name counts of the set replaced and of the set
    // put back (the header's first ten bytes), and the files written.
    const std::string section = restored["TOLMIR.RPT"].substr(afterRun["TOLMIR.RPT"].size());
    const auto count = [](const std::string& names) { return std::stoi(names.substr(0, 10)); };
    EXPECT_EQ(section.rfind("== tolmir --restore, ", 0), 0u) << section;
    for (const std::string& line :
         {std::string("\ndirectory: ") + data + "\n",
          std::string("\nrestore: the .OLD set is the database again, and the files it replaced "
                      "are the .OLD set now\n"),
          "\nnames: " + std::to_string(count(afterRun["NAME2.DAT"])) + " before, " +
              std::to_string(count(before["NAME2.DAT"])) + " after\n",
          std::string("\nwritten: NAME2.DAT, INDIV2.DAT, MARR2.DAT, NAME2.OLD, INDIV2.OLD, "
                      "MARR2.OLD, TOLMIR.RPT\n\n")})
        EXPECT_NE(section.find(line), std::string::npos) << line << section;
    EXPECT_NE(first.err.find(data + "TOLMIR.RPT tells so"), std::string::npos) << first.err;

    ProgramResult second = runTolmir({"--restore", data});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    DirectorySnapshot again = snapshot(data);
    // The change report tells the run and each restore, one section each.
    const std::string report = again["TOLMIR.RPT"];
    EXPECT_EQ(report.compare(0, afterRun["TOLMIR.RPT"].size(), afterRun["TOLMIR.RPT"]), 0);
    EXPECT_EQ(
        restored["TOLMIR.RPT"].compare(0, afterRun["TOLMIR.RPT"].size(), afterRun["TOLMIR.RPT"]),
        0);
    EXPECT_EQ(report.compare(0, restored["TOLMIR.RPT"].size(), restored["TOLMIR.RPT"]), 0);
    std::size_t restores = 0;
    for (std::size_t at = report.find("== tolmir --restore, "); at != std::string::npos;
         at = report.find("== tolmir --restore, ", at + 1))
        ++restores;
    EXPECT_EQ(restores, 2u) << report;
    again.erase("TOLMIR.RPT");
    afterRun.erase("TOLMIR.RPT");
    EXPECT_EQ(again, afterRun);
}

TEST_F(Restore, KeepsTheLetterCaseOfTheFiles) {
    runOnce();
    for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT", "NAME2.OLD", "INDIV2.OLD",
                             "MARR2.OLD", "TOLMIR.FPR"}) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sfs::rename(path(name), path(lower));
    }
    ProgramResult r = runTolmir({"--restore", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    DirectorySnapshot restored = snapshot(data);
    EXPECT_EQ(restored["name2.dat"], before["NAME2.DAT"]);
    EXPECT_EQ(restored["marr2.old"], afterRun["MARR2.DAT"]);
    for (const auto& [name, bytes] : restored)
        // TOLMIR.DCT and TOLMIR.RPT were there, in capitals, before.
        EXPECT_TRUE(name == "TOLMIR.DCT" || name == "TOLMIR.RPT" ||
                    name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
            << name;
}

struct Refusal {
    const char* label;
    void (*prepare)(const std::string& data);
    const char* message;  // the file and the problem, as the message must say them
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.label;
}

void cutEnd(const std::string& file) {
    sfs::resize_file(file, sfs::file_size(file) - 5);
}

class RestoreRefusal : public Restore, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RestoreRefusal, ExitsOneNamingTheFileAndChangesNothing) {
    runOnce();
    GetParam().prepare(data);
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : sfs::directory_iterator(data))
            names.push_back(entry.path().filename().string() + (entry.is_symlink() ? " link" : ""));
        std::sort(names.begin(), names.end());
        return names;
    };
    const DirectorySnapshot was = snapshot(data);
    const std::vector<std::string> wasEntries = entries();
    ProgramResult r = runTolmir({"--restore", data});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(data), was);
    EXPECT_EQ(entries(), wasEntries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefusal,
    ::testing::Values(
        Refusal{"OldFileMissing", [](const std::string& d) { sfs::remove(d + "MARR2.OLD"); },
                "MARR2.OLD is missing"},
        Refusal{"DatFileMissing", [](const std::string& d) { sfs::remove(d + "INDIV2.DAT"); },
                "INDIV2.DAT is missing"},
        // The record of the run that kept the .OLD set names the file that differs.
        Refusal{"OldFileCut", [](const std::string& d) { cutEnd(d + "MARR2.OLD"); },
                "MARR2.OLD is not the file the last run kept as MARR2.OLD (TOLMIR.FPR records"},
        Refusal{"OldFilesOfTwoSets",
                [](const std::string& d) {
                    sfs::copy_file(d + "NAME2.DAT", d + "NAME2.OLD",
                                   sfs::copy_options::overwrite_existing);
                },
                "NAME2.OLD is not the file the last run kept"},
        Refusal{"RecordDamaged",
                [](const std::string& d) {
                    std::FILE* f = std::fopen((d + "TOLMIR.FPR").c_str(), "a");
                    std::fputs("old NAME2 size 1 crc 00000000\n", f);
                    std::fclose(f);
                },
                "TOLMIR.FPR, the record of the .OLD set, is damaged"},
        // A set of an older version, without a record: its check judges it.
        Refusal{"OldFileCutWithoutARecord",
                [](const std::string& d) {
                    sfs::remove(d + "TOLMIR.FPR");
                    cutEnd(d + "NAME2.OLD");
                },
                "the .OLD set fails its check: NAME2.OLD"},
        // The run's name file with the original record files: names beyond its count.
        Refusal{"OldFilesOfTwoSetsWithoutARecord",
                [](const std::string& d) {
                    sfs::remove(d + "TOLMIR.FPR");
                    sfs::copy_file(d + "NAME2.DAT", d + "NAME2.OLD",
                                   sfs::copy_options::overwrite_existing);
                },
                "the .OLD set fails its check: INDIV2.OLD"},
        Refusal{"OldFileLinksToDat",
                [](const std::string& d) {
                    sfs::remove(d + "NAME2.OLD");
                    sfs::create_symlink("NAME2.DAT", d + "NAME2.OLD");
                },
                "NAME2.OLD is a symbolic link"},
        Refusal{"DatFileLinksToOld",
                [](const std::string& d) {
                    sfs::remove(d + "MARR2.DAT");
                    sfs::create_symlink(d + "MARR2.OLD", d + "MARR2.DAT");
                },
                "MARR2.DAT is a symbolic link"},
        Refusal{"OldFileHardLinkOfDat",
                [](const std::string& d) {
                    sfs::remove(d + "INDIV2.OLD");
                    sfs::create_hard_link(d + "INDIV2.DAT", d + "INDIV2.OLD");
                },
                "INDIV2.DAT and INDIV2.OLD are one file under two names"},
        Refusal{"OldFileHardLinkOfAnotherSet",
                [](const std::string& d) {
                    sfs::remove(d + "MARR2.OLD");
                    sfs::create_hard_link(d + "NAME2.OLD", d + "MARR2.OLD");
                },
                "NAME2.OLD and MARR2.OLD are one file under two names"},
        Refusal{"OldFileIsADirectory",
                [](const std::string& d) {
                    sfs::remove(d + "NAME2.OLD");
                    sfs::create_directory(d + "NAME2.OLD");
                },
                "NAME2.OLD is a directory"},
        // Opening a FIFO would wait for a writer for ever.
        Refusal{"OldFileIsAFifo",
                [](const std::string& d) {
                    sfs::remove(d + "INDIV2.OLD");
                    ASSERT_EQ(mkfifo((d + "INDIV2.OLD").c_str(), 0600), 0);
                },
                "INDIV2.OLD is a FIFO, not a regular file"},
        // Recovery comes first, and refuses a torn journal once a file has been renamed.
        Refusal{"InterruptedRotationThatCannotBeRecovered",
                [](const std::string& d) {
                    sfs::rename(d + "NAME2.DAT", d + "NAME2.NEW");
                    std::FILE* f = std::fopen((d + "TOLMIR.JNL").c_str(), "w");
                    std::fputs("TOLMIR.JNL 1\nset NAME2", f);
                    std::fclose(f);
                },
                "TOLMIR.JNL is damaged (torn, or changed by hand)"}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.label); });

// The name file of another database of the same shape among the .OLD files: the set
// passes --check, names and records do not belong together, and only the record of the
// run tells.
TEST_F(Restore, AMixThatPassesTheCheckIsRefusedNamingTheFileThatIsNotTheRunsOwn) {
    runOnce();
    const std::string other = dir.makeDirectory("other");
    generateDatabase(
        other, {"--seed", "12", "--names", "200", "--individuals", "600", "--marriages", "150"});
    sfs::copy_file(other + "NAME2.DAT", path("NAME2.OLD"), sfs::copy_options::overwrite_existing);
    const std::string mixed = dir.makeDirectory("mixed");
    for (const char* base : {"NAME2", "INDIV2", "MARR2"})
        sfs::copy_file(path(std::string(base) + ".OLD"), mixed + base + ".DAT");
    ASSERT_EQ(runTolmir({"--check", mixed}).exitCode, 0);

    const DirectorySnapshot was = snapshot(data);
    ProgramResult r = runTolmir({"--restore", data});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("NAME2.OLD is not the file the last run kept as NAME2.OLD"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("INDIV2.OLD is not"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(data), was);
}

// What the run kept is what the user had, even where a check finds fault with it (a
// damaged tree the run accepted, a stricter check of a later version): the record, not
// the check, decides, and the user is told what the check says.
TEST_F(Restore, TheSetTheRecordNamesIsRestoredEvenWhenItFailsTheCheck) {
    runOnce();
    cutEnd(path("NAME2.OLD"));
    // The record as the run would have written it for that set.
    OldSetRecord record;
    ASSERT_TRUE(decodeOldSetRecord(snapshot(data)["TOLMIR.FPR"], &record));
    const std::string cut = snapshot(data)["NAME2.OLD"];
    record.old[0] = {cut.size(), crc32(0, cut.data(), cut.size())};
    dir.write("data/TOLMIR.FPR", encodeOldSetRecord(record));

    ProgramResult r = runTolmir({"--restore", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("the .OLD set is the database again"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("fails the check of --check, as it did then"), std::string::npos) << r.err;
    DirectorySnapshot restored = snapshot(data);
    EXPECT_EQ(restored["NAME2.DAT"], cut);
    EXPECT_EQ(restored["INDIV2.DAT"], before["INDIV2.DAT"]);
    EXPECT_EQ(restored["NAME2.OLD"], afterRun["NAME2.DAT"]);
    // The restore recorded the set it kept: a second one goes back to the run's result.
    ProgramResult second = runTolmir({"--restore", data});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    for (const char* name : datNames) EXPECT_EQ(snapshot(data)[name], afterRun[name]) << name;
}

TEST_F(Restore, IsRefusedForAMissingDirectory) {
    ProgramResult r = runTolmir({"--restore", dir.file("nowhere")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("nowhere/ is not an existing directory"), std::string::npos) << r.err;
}

TEST_F(Restore, IsRefusedWhileAnotherRunHoldsTheDirectory) {
    runOnce();
    std::unique_ptr<DirectoryLock> lock;
    ASSERT_TRUE(systemFileSystem().lockDirectory(data, &lock));
    ProgramResult r = runTolmir({"--restore", data});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is in use by another run of tolmir"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(data), afterRun);
}

}  // namespace
}  // namespace tolmir::testing
