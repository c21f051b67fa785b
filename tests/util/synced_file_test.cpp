// SPDX-License-Identifier: GPL-3.0-or-later
// The synced whole-file write: whatever step fails, and wherever the power goes, the file
// is the old one or the new one, whole, and the failure names the file and the step.

#include "util/synced_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/crash_file_system.h"
#include "testing/fault_file_system.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

const std::string oldNotes = "the old notes\n";
const std::string newNotes = "the new notes, longer than the old ones\n";

// What a failure of each operation of the write is told as, by the file's name.
const std::map<std::string, std::string> stepOf = {
    {"create", "create"}, {"append", "write"},   {"sync", "sync"},
    {"close", "close"},   {"rename", "replace"}, {"syncDirectory", "sync the directory of"}};

std::string operationName(const std::string& logLine) {
    return logLine.substr(0, logLine.find(' '));
}

TEST(SyncedFile, EveryFailingStepLeavesTheOldFileOrNoneAndNamesTheFile) {
    for (const std::optional<std::string>& before :
         {std::optional(oldNotes), std::optional<std::string>()}) {
        SCOPED_TRACE(before ? "over an old file" : "no file before");
        std::vector<std::string> clean;
        {
            TempDir dir;
            if (before) dir.write("NOTES", *before);
            FaultFileSystem fs(systemFileSystem());
            ASSERT_TRUE(writeWholeFileSynced(fs, dir.file("NOTES"), newNotes));
            clean = fs.operations();
            EXPECT_EQ(dir.read("NOTES"), newNotes);
            EXPECT_EQ(dir.names(), std::vector<std::string>{"NOTES"});
        }
        for (std::size_t k = 1; k <= clean.size(); ++k) {
            const std::string operation = operationName(clean[k - 1]);
            SCOPED_TRACE(clean[k - 1]);
            TempDir dir;
            if (before) dir.write("NOTES", *before);
            const std::string path = dir.file("NOTES");
            FaultFileSystem fs(systemFileSystem());
            fs.failAt(static_cast<long>(k), EIO);
            const Status s = writeWholeFileSynced(fs, path, newNotes);
            // Only the temporary is left out of the listing's check: none may stay behind.
            EXPECT_EQ(dir.names(), before || (s.isOk() || operation == "syncDirectory")
                                       ? std::vector<std::string>{"NOTES"}
                                       : std::vector<std::string>{});
            if (s.isOk()) {
                // A failed look (kindOf) only makes the write take the safe way.
                EXPECT_EQ(operation, "kindOf");
                EXPECT_EQ(dir.read("NOTES"), newNotes);
                continue;
            }
            // Once renamed, the new file is there even though its name may not last.
            const bool renamed = operation == "syncDirectory";
            if (renamed || before) {
                EXPECT_EQ(dir.read("NOTES"), renamed ? newNotes : *before);
            }
            ASSERT_EQ(stepOf.count(operation), 1u) << s.message();
            EXPECT_EQ(s.message(),
                      "cannot " + stepOf.at(operation) + " " + path + ": " + systemReason(EIO));
            EXPECT_EQ(s.systemError(), platformError(EIO));
        }
    }
}

TEST(SyncedFile, AFileAtTheTemporarysNameIsNeitherReplacedNorRemoved) {
    TempDir dir;
    dir.write("NOTES", oldNotes);
    PendingWholeFile pending(systemFileSystem(), dir.file("NOTES"));
    const std::string temporary = pending.temporaryPath().substr(dir.path().size());
    dir.write(temporary, "somebody's own\n");
    const Status s = pending.write(newNotes);
    EXPECT_EQ(s.code(), Status::Code::refused);
    EXPECT_EQ(s.message(),
              pending.temporaryPath() + " is in the way of writing " + dir.file("NOTES"));
    EXPECT_EQ(dir.read("NOTES"), oldNotes);
    EXPECT_EQ(dir.read(temporary), "somebody's own\n");
}

TEST(SyncedFile, ACrashAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
    TempDir dir;
    dir.write("NOTES", oldNotes);
    CrashFileSystem fs(systemFileSystem(), dir.path());
    ASSERT_TRUE(writeWholeFileSynced(fs, dir.file("NOTES"), newNotes));
    std::vector<FileMap> images = fs.images();
    images.push_back(fs.crashImage());
    images.insert(images.end(), fs.harsherImages().begin(), fs.harsherImages().end());
    bool sawNew = false;
    for (const FileMap& image : images) {
        ASSERT_EQ(image.count("NOTES"), 1u);
        const std::string& notes = image.at("NOTES");
        EXPECT_TRUE(notes == oldNotes || notes == newNotes) << notes;
        sawNew = sawNew || notes == newNotes;
    }
    // The last image is after the directory's sync: the new file lasts.
    EXPECT_TRUE(sawNew);
    EXPECT_EQ(fs.crashImage().at("NOTES"), newNotes);
}

}  // namespace
}  // namespace tolmir::testing
