// SPDX-License-Identifier: GPL-3.0-or-later
// Out of memory at any moment of a run, on any of its threads: the address space is
// limited step by step from where the program can barely start to where it has room, and
// every run either succeeds or ends with a clear message, exit 1 and nothing written,
// never an abort.

#include <gtest/gtest.h>

#include <string>

#include "generated_database.h"

namespace tolmir::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;  // the sanitizers reserve far more address space than this
#else
constexpr bool sanitized = false;
#endif

class OutOfMemoryTest : public GeneratedDatabase {
  protected:
    void SetUp() override {
        if (sanitized) GTEST_SKIP() << "a limited address space and a sanitizer do not mix";
        generate(
            {"--seed", "3", "--names", "8000", "--individuals", "40000", "--marriages", "12000"},
            300);
    }

    // Runs `args` (after the binary) with the address space limited to `megabytes`.
    static ProgramResult limited(int megabytes, const std::string& args) {
        return runShell("ulimit -v " + std::to_string(megabytes * 1024) + "; exec \"$1\" " + args,
                        {TOLMIR_BINARY});
    }
};

TEST_F(OutOfMemoryTest, EveryRunSucceedsOrEndsCleanlyWithNothingWritten) {
    const std::string copy = dir.path() + "copy";
    ASSERT_EQ(runShell("cp -r \"$1\" \"$2\"", {data, copy}).exitCode, 0);
    const DirectorySnapshot before = snapshot(data);
    int refused = 0;
    for (int megabytes = 8; megabytes <= 40; ++megabytes) {
        for (const std::string& command :
             {"--apply '" + edits + "' --in-place '" + data + "'",
              "--apply '" + edits + "' --output '" + out + "' '" + data + "'",
              "--list '" + data + "'", "--similar '" + data + "'", "--check '" + data + "'"}) {
            SCOPED_TRACE(std::to_string(megabytes) + " MB: " + command);
            const DirectorySnapshot outBefore = snapshot(out);
            const ProgramResult r = limited(megabytes, command);
            EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
            if (r.exitCode == 0) {
                // Room enough: the next command starts from the database as it was.
                ASSERT_EQ(
                    runShell("rm -rf \"$1\"/* \"$2\"/* && cp \"$3\"/* \"$1\"/", {data, out, copy})
                        .exitCode,
                    0);
                continue;
            }
            ++refused;
            ASSERT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err.find("tolmir: out of memory: the system gave tolmir no more memory"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(snapshot(data), before);
            EXPECT_EQ(snapshot(out), outBefore);
        }
    }
    // The smallest limits leave no room for any command.
    EXPECT_GE(refused, 5);
}

}  // namespace
}  // namespace tolmir::testing
