// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixture for end-to-end tests: a temporary directory with a generated database in
// data/ and an empty out/.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_database.h"
#include "testing/program.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {

class GeneratedDatabase : public ::testing::Test {
  protected:
    // Makes the database with the generator's options; `edits` names the EDITS file
    // the generator writes (with `editCount` lines), or none when 0.
    void generate(const std::vector<std::string>& options, int editCount = 0) {
        data = dir.makeDirectory("data");
        out = dir.makeDirectory("out");
        edits = dir.file("edits");
        std::vector<std::string> all = options;
        all.insert(all.end(), {"--edits", edits, std::to_string(editCount)});
        generateDatabase(data, all);
    }

    TestDatabase read(const std::string& directory) {
        TestDatabase db;
        std::string error;
        EXPECT_TRUE(readTestDatabase(directory, &db, &error)) << error;
        return db;
    }

    void writeEdits(const std::string& text) { dir.write("edits", text); }

    // --apply of `actions` into out/, from the database as generated.
    void applyToOut(const std::string& actions) {
        writeEdits(actions);
        ProgramResult apply = runTolmir({"--apply", edits, "--output", out, data});
        ASSERT_EQ(apply.exitCode, 0) << apply.err;
    }

    // Names, as stored, that no other name equals without regard to case, other than the
    // root name: used ones (count above 0) or unused ones.
    std::vector<std::string> uniqueNames(const TestDatabase& db, bool used) {
        std::vector<long> counts = usageCounts(db);
        std::map<std::string, int> seen;
        for (std::size_t i = 1; i < db.names.size(); ++i) seen[folded(db.names[i])]++;
        std::vector<std::string> found;
        for (std::size_t i = 1; i < db.names.size(); ++i) {
            std::string name = heldName(db.names[i]);
            if (seen[folded(name)] == 1 && folded(name) != "NAME" && !name.empty() &&
                name.find('\t') == std::string::npos && (counts[i] > 0) == used)
                found.push_back(name);
        }
        return found;
    }

    // The data directory after an interactive run holds what --apply wrote into out/: the
    // database files, the old ones kept as .OLD (as `original` held them), no change list,
    // `dictionary` as TOLMIR.DCT in both, and --check content with it.
    void expectWhatApplyGave(const std::string& dictionary = "") {
        DirectorySnapshot after = snapshot(data);
        DirectorySnapshot applied = snapshot(out);
        for (const char* file : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) {
            EXPECT_EQ(after[file], applied[file]) << file;
            const std::string old = std::filesystem::path(file).replace_extension(".OLD");
            EXPECT_EQ(after[old], original[file]) << old;
        }
        EXPECT_EQ(after.count("CHANGES.LST"), 0u);
        EXPECT_EQ(after["TOLMIR.DCT"], dictionary);
        EXPECT_EQ(applied["TOLMIR.DCT"], dictionary);
        // The change reports tell the same changes; only where the files went differs.
        EXPECT_NE(reportedChanges(after["TOLMIR.RPT"]), "");
        EXPECT_EQ(reportedChanges(after["TOLMIR.RPT"]), reportedChanges(applied["TOLMIR.RPT"]));
        ProgramResult check = runTolmir({"--check", data});
        EXPECT_EQ(check.exitCode, 0) << check.out;
    }

    // A change report's lines without those that tell when, where and which files.
    static std::string reportedChanges(const std::string& report) {
        std::string kept;
        std::size_t from = 0;
        while (from < report.size()) {
            std::size_t end = report.find('\n', from);
            if (end == std::string::npos) end = report.size();
            const std::string line = report.substr(from, end - from);
            from = end + 1;
            bool place = false;
            for (const char* head : {"== ", "directory: ", "output: ", "written: "})
                place = place || line.rfind(head, 0) == 0;
            if (!place) kept += line + "\n";
        }
        return kept;
    }

    TempDir dir;
    std::string data, out, edits;
    DirectorySnapshot original;  // the data directory as generated, when a test takes it
};

}  // namespace tolmir::testing
