// SPDX-License-Identifier: GPL-3.0-or-later
// Every EDITS line that the editor would refuse stops the run with its line number and
// exit status 1, and nothing is written: not the data directory, not OUTDIR, not even the
// dictionary lines that earlier lines added.

#include <gtest/gtest.h>

#include "generated_database.h"

namespace tolmir::testing {
namespace {

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct Refusal {
    const char* label;
    // The lines after the first, with U1, U2 (used names) and Z (an unused one) replaced.
    const char* lines;
    long line;            // the refused line
    const char* message;  // part of the message
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.label;
}

class EditsRefusal : public GeneratedDatabase, public ::testing::WithParamInterface<Refusal> {
  protected:
    std::string expand(std::string text) {
        TestDatabase db = read(data);
        std::vector<std::string> used = uniqueNames(db, true), unused = uniqueNames(db, false);
        const std::pair<const char*, std::string> names[] = {
            {"U1", used.at(1)}, {"U2", used.at(2)}, {"Z", unused.at(0)}};
        for (const auto& [key, name] : names)
            for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, std::string(key).size(), name);
        return text;
    }
};

TEST_P(EditsRefusal, StopsTheRunWithNothingWritten) {
    generate({"--seed", "4", "--names", "300", "--individuals", "800", "--marriages", "200",
              "--zero-count", "--dictionary", "20"});
    // Line 1 always succeeds and appends to the dictionary: a case-only edit.
    std::string first = uniqueNames(read(data), true).at(0);
    writeEdits("edit\t" + first + "\t" + upper(first) + "\r\n" + expand(GetParam().lines));
    DirectorySnapshot before = snapshot(data);

    for (const bool inPlace : {true, false}) {
        std::vector<std::string> args = {"--apply", edits};
        if (inPlace)
            args.push_back("--in-place");
        else
            args.insert(args.end(), {"--output", out});
        args.push_back(data);
        ProgramResult r = runTolmir(args);
        std::string where = inPlace ? "in place" : "to OUTDIR";
        EXPECT_EQ(r.exitCode, 1) << where << ": " << r.err;
        EXPECT_NE(r.err.find(edits + " line " + std::to_string(GetParam().line) + ": "),
                  std::string::npos)
            << where << ": " << r.err;
        EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << where << ": " << r.err;
        EXPECT_EQ(snapshot(data), before) << where;
        EXPECT_TRUE(snapshot(out).empty()) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditsRefusal,
    ::testing::Values(
        Refusal{"NoSuchName", "delete\tNo Such Name Here\n", 2, "no name in the list equals"},
        Refusal{"DeleteTwice", "delete\tU1\ndelete\tU1\n", 3, "already slated"},
        Refusal{"DeleteReplaced", "edit\tU1\tU2\r\ndelete\tU1\r\n", 3, "already slated"},
        Refusal{"DeleteRoot", "delete\tname\n", 2, "NAME is a special case"},
        Refusal{"EditRoot", "\n# the root\nedit\tNAME\tNome\n", 4, "NAME is a special case"},
        Refusal{"EditSlated", "delete\tU1\nedit\tU1\tAnything\n", 3, "can no longer be edited"},
        Refusal{"ReplaceBySlated", "delete\tU2\nedit\tU1\tU2\n", 3,
                "The replacement name is marked for replacement or"},
        Refusal{"ReplaceByUnused", "edit\tU1\tZ\n", 2, "is used by no record"},
        Refusal{"ReplaceByZeroMarked", "delete\tZ\nedit\tU1\tZ\n", 3, "The replacement name"},
        Refusal{"BadLine", "delete\tU1\nremove\tU2\n", 3, "unknown action \"remove\""},
        Refusal{"EditWithoutText", "edit\tU1\n", 2, "edit takes two fields"}));

}  // namespace
}  // namespace tolmir::testing
