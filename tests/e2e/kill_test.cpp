// SPDX-License-Identifier: GPL-3.0-or-later
// The real program killed at random moments of `tolmir --apply EDITS --in-place DIR` and
// of a `tolmir --restore DIR` after such a run: mostly SIGKILL, some SIGTERM, SIGINT and
// SIGHUP. Delays come from a measured run, most of them near its end so that many kills
// land in the rotation. After each kill a new start (`tolmir --check`) recovers, finds the
// database sound, and it is the set before the command or the one after it, byte for
// byte. Again with a rename failing after the commit point (a preloaded fault seam), so
// that many kills land in the undo: then a run's old set may have lost the .OLD copies
// that undone renames replaced, and is one whole set all the same; a restore's undo puts
// its copies back, so that both of its sets are whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "testing/failing_rename.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace tolmir::testing {
namespace {

// `extra` sets "NAME=value" entries of the environment, replacing any of those names.
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> variables = extra;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced =
            std::any_of(extra.begin(), extra.end(), [&](const std::string& variable) {
                return entry.compare(0, variable.find('=') + 1, variable, 0,
                                     variable.find('=') + 1) == 0;
            });
        if (!replaced) envp.push_back(*e);
    }
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    std::string binary = TOLMIR_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

int run(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) {
    const int status = waitFor(start(args, extra));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void killAtRandomMoments(const RotatingCommand& command, int runs) {
    const RotationDatabase& db = rotationDatabase();
    // How long a whole run takes here, to aim the kills.
    // The shortest of a few runs: the kills should mostly land while the program runs.
    std::chrono::nanoseconds length = std::chrono::seconds(10);
    for (int i = 0; i < 5; ++i) {
        TempDir dir;
        writeFiles(dir.path(), command.start);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_EQ(run(command.argsFor(dir.path())), 0);
        length =
            std::min<std::chrono::nanoseconds>(length, std::chrono::steady_clock::now() - began);
        ASSERT_EQ(db.whichSet(dir.path()), command.after);
    }

    std::mt19937 random(20240611);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    const std::string before = command.before;
    int beforeSets = 0, afterSets = 0, journals = 0, finished = 0;
    std::map<int, int> bySignal;
    for (int i = 0; i < runs; ++i) {
        // Three in four kills in the second half of the run, where the rotation is.
        std::uniform_real_distribution<double> where(i % 4 == 0 ? 0.0 : 0.5, 1.0);
        const auto delay =
            std::chrono::duration_cast<std::chrono::nanoseconds>(length * where(random));
        const int signal = i % 5 == 4 ? signals[(i / 5) % 3] : SIGKILL;
        ++bySignal[signal];
        SCOPED_TRACE("run " + std::to_string(i) + ", signal " + std::to_string(signal) + " after " +
                     std::to_string(delay.count()) + " ns");
        TempDir dir;
        writeFiles(dir.path(), command.start);
        const pid_t pid = start(command.argsFor(dir.path()));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        kill(pid, signal);
        const int status = waitFor(pid);
        if (WIFEXITED(status)) ++finished;
        if (dir.exists("TOLMIR.JNL")) ++journals;

        EXPECT_EQ(run({"--check", dir.path()}), 0);
        const std::string set = db.whichSet(dir.path());
        ASSERT_TRUE(set == before || set == command.after) << set;
        EXPECT_EQ(leftovers(dir.path()), "");
        (set == before ? beforeSets : afterSets)++;
    }
    std::printf(
        "kill loop (%s): %d runs (SIGKILL %d, SIGTERM %d, SIGINT %d, SIGHUP %d), %d ended by "
        "themselves, %d killed with the journal there, %d sets before, %d sets after\n",
        command.name, runs, bySignal[SIGKILL], bySignal[SIGTERM], bySignal[SIGINT],
        bySignal[SIGHUP], finished, journals, beforeSets, afterSets);
}

TEST(Kills, AKilledRunRecoversToTheOldSetOrTheNewOne) {
    killAtRandomMoments(inPlaceRun(), 240);
}

TEST(Kills, AKilledRestoreRecoversToTheRunsSetOrTheRestoredOne) {
    killAtRandomMoments(restoreAfterRun(), 160);
}

// The .OLD set of the second run moves into TOLMIR.BAK as generation 3 on the way.
TEST(Kills, AKilledRestoreOfAGenerationRecoversToOneSetOrTheOther) {
    killAtRandomMoments(restoreGenerationAfterTwoRuns(), 120);
}

// The fourth rename fails, and the three before are undone.
void killWhileAFailingRenameIsUndone(const RotatingCommand& command, int runs) {
    const RotationDatabase& db = rotationDatabase();
    const std::vector<std::string> failing = failingRenameEnvironment(4);
    std::chrono::nanoseconds length = std::chrono::seconds(10);
    for (int i = 0; i < 5; ++i) {
        TempDir dir;
        writeFiles(dir.path(), command.start);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_EQ(run(command.argsFor(dir.path()), failing), 1);
        length =
            std::min<std::chrono::nanoseconds>(length, std::chrono::steady_clock::now() - began);
        ASSERT_EQ(db.whichSet(dir.path()), command.undone);
    }

    std::mt19937 random(20241225);
    std::map<std::string, int> sets;
    for (int i = 0; i < runs; ++i) {
        // Most kills near the end, where the renames and their undo are.
        std::uniform_real_distribution<double> where(i % 4 == 0 ? 0.5 : 0.85, 1.05);
        const auto delay =
            std::chrono::duration_cast<std::chrono::nanoseconds>(length * where(random));
        SCOPED_TRACE("run " + std::to_string(i) + " killed after " + std::to_string(delay.count()) +
                     " ns");
        TempDir dir;
        writeFiles(dir.path(), command.start);
        const pid_t pid = start(command.argsFor(dir.path()), failing);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        waitFor(pid);

        EXPECT_EQ(run({"--check", dir.path()}), 0);
        const std::string set = db.whichSet(dir.path());
        ASSERT_TRUE(set == command.before || set == command.after || set == command.undone) << set;
        EXPECT_EQ(leftovers(dir.path()), "");
        ++sets[set];
        // No case holds up a later start: the command then gives the set after.
        if (set != command.after) {
            EXPECT_EQ(run(command.argsFor(dir.path())), 0);
            // The killed run may have taught the dictionary a spelling already, which the
            // report of this one then does not tell as a respelling.
            EXPECT_EQ(db.whichSet(dir.path(), false), command.after);
        }
    }
    std::printf(
        "kill loop (%s) with a failing rename: %d runs, %d sets before, %d undone, %d "
        "sets after\n",
        command.name, runs, sets[command.before],
        std::string(command.undone) == command.before ? 0 : sets[command.undone],
        sets[command.after]);
}

TEST(Kills, AKilledRunWhoseRenameFailsRecoversToOneWholeSet) {
    killWhileAFailingRenameIsUndone(inPlaceRun(), 80);
}

// Both sets whole: the undo puts the copies back as the .OLD files.
TEST(Kills, AKilledRestoreWhoseRenameFailsRecoversToOneWholeSetAndAWholeOldSet) {
    killWhileAFailingRenameIsUndone(restoreAfterRun(), 80);
}

TEST(Kills, AKilledRestoreOfAGenerationWhoseRenameFailsRecoversToOneWholeSet) {
    killWhileAFailingRenameIsUndone(restoreGenerationAfterTwoRuns(), 60);
}

}  // namespace
}  // namespace tolmir::testing
