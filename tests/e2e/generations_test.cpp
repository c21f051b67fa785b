// SPDX-License-Identifier: GPL-3.0-or-later
// The earlier generations through the real binary: every run keeps the .OLD set it
// replaces in TOLMIR.BAK, the newest five stay, --restore --list shows them and
// --restore --generation N brings one back with nothing lost; a TOLMIR.BAK that is not a
// folder of tolmir's own, or a generation that is not what its run kept, is refused with
// nothing changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generated_database.h"

namespace tolmir::testing {
namespace {

namespace sfs = std::filesystem;

const char* const bases[] = {"NAME2", "INDIV2", "MARR2"};

class Generations : public GeneratedDatabase {
  protected:
    // The database as generated is sets[0]; run k (deleting the first name each time)
    // leaves sets[k] as the database.
    void runTimes(int runs) {
        generate({"--seed", "5", "--names", "120", "--individuals", "300", "--marriages", "80"});
        dir.write("delete-first", "delete\t#1\n");
        sets.push_back(datSet());
        for (int k = 1; k <= runs; ++k) {
            ProgramResult r = runTolmir({"--apply", dir.file("delete-first"), "--in-place", data});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            sets.push_back(datSet());
        }
    }

    std::vector<std::string> datSet() {
        DirectorySnapshot now = snapshot(data);
        std::vector<std::string> set;
        for (const char* base : bases) set.push_back(now[std::string(base) + ".DAT"]);
        return set;
    }

    // The files of generation `number` in TOLMIR.BAK, empty for one that is missing.
    std::vector<std::string> generation(int number) {
        DirectorySnapshot now = snapshot(data);
        std::vector<std::string> set;
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", number);
        for (const char* base : bases) {
            auto it = now.find(std::string("TOLMIR.BAK/") + base + "." + digits);
            set.push_back(it == now.end() ? "" : it->second);
        }
        return set;
    }

    std::vector<std::vector<std::string>> sets;
};

TEST_F(Generations, EveryRunKeepsTheSetItReplacesAndTheNewestFiveStay) {
    runTimes(7);
    // Run k + 1 kept sets[k - 1], the .OLD set of run k, as generation k.
    for (int k = 2; k <= 6; ++k) EXPECT_EQ(generation(k), sets[k - 1]) << "generation " << k;
    EXPECT_EQ(generation(1), std::vector<std::string>(3, "")) << "beyond the newest five";
    ProgramResult list = runTolmir({"--restore", "--list", data});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // Newest first: the .OLD set, then generations 6 down to 2, with sizes and counts.
    const std::size_t old = list.out.find("--restore\tkept ");
    const std::size_t six = list.out.find("--generation 6\tkept ");
    const std::size_t two = list.out.find("--generation 2\tkept ");
    EXPECT_TRUE(old == 0 && six > old && two > six && two != std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("--generation 1"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("NAME2.002 " + std::to_string(sets[1][0].size()) +
                            " bytes, 119 names\tINDIV2.002 " + std::to_string(sets[1][1].size()) +
                            " bytes, 300 individuals\tMARR2.002 " +
                            std::to_string(sets[1][2].size()) + " bytes, 80 marriages"),
              std::string::npos)
        << list.out;
}

TEST_F(Generations, RestoringAGenerationLosesNothingAndRestoreGoesBack) {
    runTimes(3);
    // Generations 1 and 2 are sets[0] and sets[1]; the .OLD set is sets[2].
    ProgramResult r = runTolmir({"--restore", "--generation", "1", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("generation 1 is the database again"), std::string::npos) << r.err;
    EXPECT_EQ(datSet(), sets[0]);
    EXPECT_EQ(generation(1), sets[0]);
    EXPECT_EQ(generation(2), sets[1]);
    EXPECT_EQ(generation(3), sets[2]);
    EXPECT_EQ(runTolmir({"--check", data}).exitCode, 0);
    // The change report tells of it after the three runs, as the last section.
    const std::string report = snapshot(data)["TOLMIR.RPT"];
    const std::size_t last = report.rfind("\n== tolmir ");
    ASSERT_NE(last, std::string::npos) << report;
    EXPECT_EQ(report.compare(last + 1, 34, "== tolmir --restore --generation 1"), 0) << report;
    EXPECT_NE(report.find("restore: generation 1 is the database again", last), std::string::npos)
        << report;
    // The set that was the database is the .OLD set now.
    ProgramResult back = runTolmir({"--restore", data});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(datSet(), sets[3]);
    EXPECT_EQ(snapshot(data)["TOLMIR.RPT"].rfind("\n== tolmir --restore, "),
              snapshot(data)["TOLMIR.RPT"].rfind("\n== tolmir "));
}

TEST_F(Generations, AGenerationThatIsMissingOrNotWhatItsRunKeptIsRefused) {
    runTimes(3);
    struct Case {
        const char* label;
        std::vector<std::string> args;
        void (*change)(const std::string& data);
        const char* said;
    };
    const Case cases[] = {
        {"no such generation",
         {"--generation", "7"},
         [](const std::string&) {},
         "TOLMIR.BAK holds no generation 7"},
        {"a file changed",
         {"--generation", "2"},
         [](const std::string& d) {
             std::FILE* f = std::fopen((d + "TOLMIR.BAK/MARR2.002").c_str(), "r+b");
             if (f == nullptr) return;
             std::fseek(f, 30, SEEK_SET);
             std::fputc('!', f);
             std::fclose(f);
         },
         "MARR2.002 is not the file its run kept as MARR2.OLD"},
        {"a file missing",
         {"--generation", "1"},
         [](const std::string& d) { sfs::remove(d + "TOLMIR.BAK/INDIV2.001"); },
         "INDIV2.001 is missing from TOLMIR.BAK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.change(data);
        const DirectorySnapshot was = snapshot(data);
        std::vector<std::string> args = {"--restore"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(data);
        ProgramResult r = runTolmir(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(data), was);
    }
}

// A TOLMIR.BAK planted as a link would have the .OLD set moved through it to wherever it
// points; as a file it could hold nothing.
TEST_F(Generations, ATolmirBakThatIsNotAFolderOfItsOwnIsRefusedWithNothingWritten) {
    runTimes(1);
    const std::string elsewhere = dir.makeDirectory("elsewhere");
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        sfs::remove_all(data + "TOLMIR.BAK");
        if (link)
            sfs::create_directory_symlink(elsewhere, data + "TOLMIR.BAK");
        else
            dir.write("data/TOLMIR.BAK", "a file");
        const DirectorySnapshot was = snapshot(data);
        ProgramResult r = runTolmir({"--apply", dir.file("delete-first"), "--in-place", data});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("TOLMIR.BAK is not a folder of its own"), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(data), was);
        EXPECT_TRUE(sfs::is_empty(elsewhere));
    }
}

}  // namespace
}  // namespace tolmir::testing
