// SPDX-License-Identifier: GPL-3.0-or-later
// The program meets its standard streams as it finds them: closed descriptors, EDITS on a
// pipe, a full disk or a closed pipe behind standard output or error. Each run is
// compared with the same run made the ordinary way on an identical database.

#include <gtest/gtest.h>

#include "generated_database.h"
#include "testing/rotation_database.h"

namespace tolmir::testing {
namespace {

const std::vector<std::string> databaseOptions = {"--seed",        "5",    "--names",     "2000",
                                                  "--individuals", "6000", "--marriages", "1500",
                                                  "--dictionary",  "30"};

class StandardStreams : public GeneratedDatabase {
  protected:
    // The database and EDITS of generate(), and an identical database in ref/ that an
    // ordinary run has rewritten in place.
    void prepare(int editCount = 40) {
        generate(databaseOptions, editCount);
        reference = dir.makeDirectory("ref");
        generateDatabase(reference, databaseOptions);
        ProgramResult r = runTolmir({"--apply", edits, "--in-place", reference});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_NE(r.err.find("changes applied"), std::string::npos) << r.err;
    }
    // The data directory holds what the ordinary run made of the same database.
    void expectAsTheOrdinaryRun() {
        DirectorySnapshot made = snapshot(data), ordinary = snapshot(reference);
        // The change reports differ only in the time and the directory.
        for (DirectorySnapshot* s : {&made, &ordinary})
            (*s)["TOLMIR.RPT"] = reportWithoutTimeAndPlace((*s)["TOLMIR.RPT"]);
        EXPECT_EQ(made, ordinary);
        ProgramResult check = runTolmir({"--check", data});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
    std::string reference;
};

struct Redirection {
    const char* label;
    const char* script;  // $1 the program, $2 EDITS, $3 the data directory
};

void PrintTo(const Redirection& r, std::ostream* os) {
    *os << r.label;
}

class ClosedDescriptors : public StandardStreams,
                          public ::testing::WithParamInterface<Redirection> {};

// A closed descriptor would otherwise be taken by the first file opened (the lock, the
// change list), and phase titles would be written into it.
TEST_P(ClosedDescriptors, RunAsIfTheyWereOpenOnDevNull) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    ProgramResult r = runShell(std::string(GetParam().script) + "; echo \"status=$?\"",
                               {TOLMIR_BINARY, edits, data});
    EXPECT_EQ(r.out, "status=0\n") << r.err;
    expectAsTheOrdinaryRun();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedDescriptors,
    ::testing::Values(
        Redirection{"OutputAndErrorClosed", "\"$1\" --apply \"$2\" --in-place \"$3\" >&- 2>&-"},
        Redirection{"InputAndErrorClosed", "\"$1\" --apply \"$2\" --in-place \"$3\" <&- 2>&-"}));

class EditsFromAPipe : public StandardStreams, public ::testing::WithParamInterface<Redirection> {};

// A pipe has no size: EDITS is read to its end.
TEST_P(EditsFromAPipe, AppliesEveryLine) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    ProgramResult r = runShell(GetParam().script, {TOLMIR_BINARY, edits, data});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    expectAsTheOrdinaryRun();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditsFromAPipe,
    ::testing::Values(Redirection{"DevStdinFromAPipe",
                                  "cat \"$2\" | \"$1\" --apply /dev/stdin --in-place \"$3\""},
                      Redirection{"ProcessSubstitution",
                                  "\"$1\" --apply <(cat \"$2\") --in-place \"$3\""},
                      Redirection{"NamedFifo",
                                  "mkfifo \"$2.fifo\" && { cat \"$2\" > \"$2.fifo\" & } && "
                                  "\"$1\" --apply \"$2.fifo\" --in-place \"$3\"; s=$?; "
                                  "rm -f \"$2.fifo\"; exit $s"}));

struct FullOutput {
    const char* label;
    std::vector<std::string> args;  // "DIR" stands for the data directory
};

void PrintTo(const FullOutput& f, std::ostream* os) {
    *os << f.label;
}

class OutputToAFullDisk : public StandardStreams,
                          public ::testing::WithParamInterface<FullOutput> {};

// Output that did not reach standard output is a failure, never a success.
TEST_P(OutputToAFullDisk, FailsWithTheReason) {
    generate(databaseOptions);
    DirectorySnapshot before = snapshot(data);
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args)
        if (a == "DIR") a = data;
    ProgramResult r = runShell("\"$@\" > /dev/full", [&] {
        std::vector<std::string> all = {TOLMIR_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("tolmir: cannot write to standard output: No space left on device"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(snapshot(data), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputToAFullDisk,
                         ::testing::Values(FullOutput{"Check", {"--check", "DIR"}},
                                           FullOutput{"List", {"--list", "DIR"}},
                                           FullOutput{"Similar", {"--similar", "DIR"}},
                                           FullOutput{"Help", {"--help"}},
                                           FullOutput{"Version", {"--version"}}));

// With standard error on a closed pipe (`2>&1 | head` once head has gone), the phase
// titles are lost, and that is all: the run finishes, and nothing is left behind.
TEST_F(StandardStreams, AnApplyWhoseErrorPipeIsClosedStillFinishes) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    for (const bool outToo : {false, true}) {
        SCOPED_TRACE(outToo ? "2>&1 | closed" : "2> closed pipe");
        generateDatabase(data, databaseOptions);
        ProgramResult r =
            runIntoClosedPipe(TOLMIR_BINARY, {"--apply", edits, "--in-place", data}, outToo, true);
        EXPECT_EQ(r.exitCode, 0);
        // The second pass finds the .OLD files of the first: only the live set is compared.
        DirectorySnapshot got = snapshot(data), want = snapshot(reference);
        for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT", "TOLMIR.DCT"})
            EXPECT_EQ(got[name], want[name]) << name;
        for (const char* name : {"CHANGES.LST", "NAME2.NEW", "INDIV2.NEW", "MARR2.NEW"})
            EXPECT_EQ(got.count(name), 0u) << name << " left behind";
    }
}

// --list into a closed pipe stops at its first failed write, exits 141 as any program that
// a closed pipe ends, and has written nothing to disk; so does --check.
TEST_F(StandardStreams, ListAndCheckIntoAClosedPipeEndWith141) {
    generate(databaseOptions);
    DirectorySnapshot before = snapshot(data);
    for (const bool errToo : {false, true}) {
        for (const char* command : {"--list", "--check"}) {
            SCOPED_TRACE(std::string(command) + (errToo ? " 2>&1 | closed" : " | closed"));
            ProgramResult r = runIntoClosedPipe(TOLMIR_BINARY, {command, data}, true, errToo);
            EXPECT_EQ(r.exitCode, 141) << r.err;
            EXPECT_EQ(r.err.find("standard output"), std::string::npos) << "said more: " << r.err;
            EXPECT_EQ(snapshot(data), before);
        }
    }
}

}  // namespace
}  // namespace tolmir::testing
