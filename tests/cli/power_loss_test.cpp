// SPDX-License-Identifier: GPL-3.0-or-later
// A power cut at every file operation of an in-place run and of a --restore after it, and
// again at every operation of the recovery that follows: whatever reached the disk, the
// next start gives the set before the command or the one after it, byte for byte. The
// same for a run and a --restore whose rename fails after the commit point, at every
// operation of the undo.

#include <gtest/gtest.h>

#include <cstdio>

#include "cli/command_line.h"
#include "db/data_directory.h"
#include "rotation/rotation_recovery.h"
#include "testing/crash_file_system.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

// Recovers `image` in a fresh directory as a new start would and answers the set it
// gives, or what went wrong.
std::string recoveredSet(const RotationDatabase& db, const FileMap& image) {
    TempDir dir;
    writeFiles(dir.path(), image);
    std::vector<std::string> done;
    Status s = recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done);
    if (!s) return "recovery failed: " + s.message();
    if (!leftovers(dir.path()).empty()) return "left behind: " + leftovers(dir.path());
    return db.whichSet(dir.path());
}

bool committed(const FileMap& image) {
    return image.count("TOLMIR.JNL") != 0;
}

void crashAtEveryOperation(const RotatingCommand& command) {
    const RotationDatabase& db = rotationDatabase();
    TempDir dir;
    writeFiles(dir.path(), command.start);
    CrashFileSystem crash(systemFileSystem(), dir.path());
    std::FILE* err = std::tmpfile();
    ASSERT_EQ(cli::runCommandLine(command.argsFor(dir.path()), crash, err, err), 0);
    std::fclose(err);
    ASSERT_EQ(db.whichSet(dir.path()), command.after);
    std::vector<FileMap> images = crash.images();
    images.push_back(crash.crashImage());
    const std::string before = command.before, after = command.after;

    int beforeSets = 0, afterSets = 0, withJournal = 0;
    std::vector<const FileMap*> journalImages;
    for (std::size_t k = 0; k < images.size(); ++k) {
        const std::string set = recoveredSet(db, images[k]);
        ASSERT_TRUE(set == before || set == after)
            << "crash before operation " << k + 1 << ": " << set;
        // Once the journal is on the disk, the new set is the database.
        if (committed(images[k])) {
            ++withJournal;
            EXPECT_EQ(set, after) << "crash before operation " << k + 1;
            if (journalImages.empty() || *journalImages.back() != images[k])
                journalImages.push_back(&images[k]);
        }
        (set == before ? beforeSets : afterSets)++;
    }
    std::printf(
        "power loss (%s): %zu crash points, %d gave the set before, %d the set after, %d with "
        "the journal on the disk\n",
        command.name, images.size(), beforeSets, afterSets, withJournal);
    EXPECT_GT(withJournal, 0);

    // Harsher crashes: torn writes, and directory changes kept though never synced.
    int harsherBefore = 0, harsherAfter = 0;
    for (std::size_t k = 0; k < crash.harsherImages().size(); ++k) {
        const std::string set = recoveredSet(db, crash.harsherImages()[k]);
        ASSERT_TRUE(set == before || set == after) << "harsher image " << k + 1 << ": " << set;
        (set == before ? harsherBefore : harsherAfter)++;
    }
    std::printf(
        "power loss (%s), harsher images (torn writes, unsynced directory changes kept): %zu, "
        "%d gave the set before, %d the set after\n",
        command.name, crash.harsherImages().size(), harsherBefore, harsherAfter);

    // A second power cut, during the recovery of a committed rotation.
    int secondCrashes = 0;
    for (const FileMap* image : journalImages) {
        TempDir again;
        writeFiles(again.path(), *image);
        CrashFileSystem second(systemFileSystem(), again.path());
        std::vector<std::string> done;
        ASSERT_TRUE(recoverInterruptedRotation(DataDirectory(second, again.path()), &done));
        std::vector<FileMap> secondImages = second.images();
        secondImages.push_back(second.crashImage());
        for (const FileMap& secondImage : secondImages) {
            ++secondCrashes;
            EXPECT_EQ(recoveredSet(db, secondImage), after);
        }
    }
    std::printf("power loss (%s) during recovery: %zu distinct committed images, %d crash points\n",
                command.name, journalImages.size(), secondCrashes);
}

TEST(PowerLoss, ACrashAtAnyOperationOfARunRecoversToTheOldSetOrTheNewOne) {
    crashAtEveryOperation(inPlaceRun());
}

TEST(PowerLoss, ACrashAtAnyOperationOfARestoreRecoversToTheRunsSetOrTheRestoredOne) {
    crashAtEveryOperation(restoreAfterRun());
}

// A restore of generation 2 after two runs: the .OLD set moves into TOLMIR.BAK as
// generation 3 on the way.
TEST(PowerLoss, ACrashAtAnyOperationOfARestoreOfAGenerationRecoversToOneSetOrTheOther) {
    crashAtEveryOperation(restoreGenerationAfterTwoRuns());
}

// An undo of a restore puts its copies back as .OLD files before the journal goes: once a
// set's .DAT is as it began and its .NEW is gone, the journal means the undo, not the
// replacement.
bool copyPutBack(const FileMap& image, const FileMap& start) {
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string dat = std::string(base) + ".DAT";
        if (image.count(std::string(base) + ".NEW") == 0 && image.count(dat) != 0 &&
            image.at(dat) == start.at(dat))
            return true;
    }
    return false;
}

void crashWhileAFailedRenameIsUndone(const RotatingCommand& command) {
    const RotationDatabase& db = rotationDatabase();
    std::vector<long> renames;
    {
        TempDir dir;
        writeFiles(dir.path(), command.start);
        FaultFileSystem probe(systemFileSystem());
        std::FILE* err = std::tmpfile();
        ASSERT_EQ(cli::runCommandLine(command.argsFor(dir.path()), probe, err, err), 0);
        std::fclose(err);
        for (std::size_t i = 0; i < probe.operations().size(); ++i)
            if (probe.operations()[i].rfind("rename ", 0) == 0)
                renames.push_back(static_cast<long>(i) + 1);
    }
    // Two for each set, the record of the .OLD set's and the change report's, after the
    // files moved into TOLMIR.BAK.
    ASSERT_GE(renames.size(), 8u);
    const std::string before = command.before, after = command.after, undone = command.undone;

    int images = 0, beforeSets = 0, afterSets = 0, putBack = 0;
    for (std::size_t r = 0; r < renames.size(); ++r) {
        SCOPED_TRACE("rename " + std::to_string(r + 1) + " fails");
        TempDir dir;
        writeFiles(dir.path(), command.start);
        FaultFileSystem fault(systemFileSystem());
        fault.failAt(renames[r], EACCES);
        CrashFileSystem crash(fault, dir.path());
        std::FILE* err = std::tmpfile();
        ASSERT_EQ(cli::runCommandLine(command.argsFor(dir.path()), crash, err, err), 1);
        std::fclose(err);
        const std::string left = db.whichSet(dir.path());
        ASSERT_TRUE(left == before || left == undone) << left;

        std::vector<FileMap> all = crash.images();
        all.push_back(crash.crashImage());
        const std::size_t plain = all.size();
        all.insert(all.end(), crash.harsherImages().begin(), crash.harsherImages().end());
        for (std::size_t k = 0; k < all.size(); ++k) {
            ++images;
            const std::string set = recoveredSet(db, all[k]);
            ASSERT_TRUE(set == before || set == after || set == undone)
                << "image " << k + 1 << ": " << set;
            // A whole journal on the disk commits the new set, even half undone, until a
            // restore's undo has put a copy back.
            if (k < plain && committed(all[k])) {
                const bool back = copyPutBack(all[k], command.start);
                putBack += back ? 1 : 0;
                EXPECT_EQ(set, back ? undone : after) << "image " << k + 1;
            }
            (set == after ? afterSets : beforeSets)++;
        }
    }
    std::printf(
        "power loss while undoing a failed rename (%s): %d crash images, %d gave the set before "
        "(or the undone one), %d the set after, %d committed ones with copies put back\n",
        command.name, images, beforeSets, afterSets, putBack);
}

TEST(PowerLoss, ACrashWhileAFailedRenameIsUndoneRecoversToOneWholeSet) {
    crashWhileAFailedRenameIsUndone(inPlaceRun());
}

// Whole sets only: the .OLD set of a restore survives its undo, cut off anywhere.
TEST(PowerLoss, ACrashWhileAFailedRenameOfARestoreIsUndoneRecoversToOneWholeSet) {
    crashWhileAFailedRenameIsUndone(restoreAfterRun());
}

}  // namespace
}  // namespace tolmir::testing

namespace tolmir::testing {
namespace {

TEST(PowerLoss, ACrashWhileAFailedRenameOfARestoreOfAGenerationIsUndoneRecoversToOneWholeSet) {
    crashWhileAFailedRenameIsUndone(restoreGenerationAfterTwoRuns());
}

}  // namespace
}  // namespace tolmir::testing
