// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new file written in large blocks: writes that continue where the last one ended are
// gathered and stored together, any other write first stores what was gathered. The
// file counts as written only once finish() has stored, synced and closed it. A file
// that is not finished is partial and must not stay behind: abandon() closes and
// removes it, and so does the destructor.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir {

class BlockFileWriter {
  public:
    static constexpr std::size_t blockBytes = 256 * 1024;
    // Every this many bytes stored, the system is asked to start writing them to the
    // disk, so that the sync at the end finds most of the file there already.
    static constexpr std::uint64_t writebackBytes = 8 * 1024 * 1024;

    BlockFileWriter() = default;
    ~BlockFileWriter() { abandon(); }
    BlockFileWriter(const BlockFileWriter&) = delete;
    BlockFileWriter& operator=(const BlockFileWriter&) = delete;

    // Creates the file, or empties an existing one, with the access of `like` (the file it
    // is to replace: FileSystem::create).
    Status create(FileSystem& fs, const std::string& path, const FileAccess& like = FileAccess());
    // After a failure every later write and finish() answer that same failure.
    Status write(std::uint64_t offset, const void* data, std::size_t n);
    Status finish();
    // Stores what was gathered, asks the system to start writing the rest to the disk
    // and closes the file, without waiting: it is complete but not yet synced, and
    // finish(), which then opens it once more to sync it, is still what makes it written.
    Status complete();
    // Closes and removes an unfinished file; does nothing once finished or abandoned.
    void abandon();

    // The size and CRC-32 of what was stored, for a file stored front to back (each write
    // where the last ended, from byte 0): false for any other file, and before finish().
    bool contentSum(std::uint64_t* size, std::uint32_t* crc) const;

    bool isOpen() const { return file_ != nullptr; }
    // Stored, synced and closed by finish().
    bool isFinished() const { return finished_; }
    const std::string& path() const { return path_; }

  private:
    Status flush();
    void releaseBuffer();
    Status store(std::uint64_t offset, const void* data, std::size_t n);

    FileSystem* fs_ = nullptr;
    std::unique_ptr<File> file_;
    std::string path_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferOffset_ = 0;
    std::uint64_t unsyncedFrom_ = 0;  // the range stored since the last writeback request
    std::uint64_t unsyncedTo_ = 0;
    bool completed_ = false;  // closed by complete(), not yet synced
    bool finished_ = false;
    bool inOrder_ = true;         // every store began where the one before ended
    std::uint64_t summedTo_ = 0;  // bytes 0 to here are in sum_
    std::uint32_t sum_ = 0;
    Status firstFailure_;
};

}  // namespace tolmir
