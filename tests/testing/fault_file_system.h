// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file layer for tests that passes everything to a real one, counts every operation
// (those of the open files included, in one sequence) and makes the k-th fail: once, or
// that one and every one after it, with a chosen system error, or as a short write (part
// of the data reaches the file, then the disk is full). Failures are worded as the real
// layer words them. A test first runs the work cleanly to learn how many operations it
// takes, then runs it again failing at each k in turn.

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testing/forwarding_file_system.h"

namespace tolmir::testing {

class FaultFileSystem : public ForwardingFileSystem {
  public:
    using ForwardingFileSystem::ForwardingFileSystem;

    // Operation k (1-based, counted from now on) fails with `error`; with fromThenOn,
    // every later operation fails too.
    void failAt(long k, int error = EIO, bool fromThenOn = false);
    // Write operation k stores the first half of its data, then fails with ENOSPC. Any
    // other operation at k simply fails with ENOSPC. With fromThenOn, every later write
    // is short too, and nothing else fails.
    void shortWriteAt(long k, bool fromThenOn = false);
    // After failAt: only operations of these names fail ("rename", "writeAt", ...), so
    // that "from then on" means every later one of them.
    void failOnly(std::vector<std::string> operations) { only_ = std::move(operations); }
    void clearFault() { failAt_ = 0; }
    // Syncs (of files and directories) are still counted and may still fail, but do not
    // reach the disk: loops over thousands of runs need not wait for it, and what a
    // crash keeps is the business of CrashFileSystem.
    void skipSyncs(bool skip) { skipSyncs_ = skip; }
    bool skippingSyncs() const { return skipSyncs_; }

    long operationCount() const {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // One line per counted operation: "<operation> <path>", for instance "writeAt /d/X".
    const std::vector<std::string>& operations() const { return log_; }
    // Whether any operation has been made to fail.
    bool injected() const {
        std::lock_guard lock(mutex_);
        return injected_;
    }
    // Requests to start writing back, passed on and never failed nor counted as an
    // operation (they report nothing): "<path> <offset> <n>" each.
    const std::vector<std::string>& writebacks() const { return writebacks_; }
    void noteWriteback(const std::string& path, std::uint64_t offset, std::uint64_t n) {
        std::lock_guard lock(mutex_);
        writebacks_.push_back(path + " " + std::to_string(offset) + " " + std::to_string(n));
    }

    Status openRead(const std::string& path, std::unique_ptr<File>* file) override;
    Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) override;
    Status create(const std::string& path, std::unique_ptr<File>* file,
                  const FileAccess& like = FileAccess()) override;
    Status openAppend(const std::string& path, std::unique_ptr<File>* file,
                      const FileAccess& like = FileAccess()) override;
    Status rename(const std::string& from, const std::string& to) override;
    Status remove(const std::string& path) override;
    Status listDirectory(const std::string& directory,
                         std::vector<DirectoryEntry>* entries) override;
    FileKind kindOf(const std::string& path, int* error = nullptr) override;
    // entryKindOf is passed on, not counted: it only looks.
    Status entryIdentityOf(const std::string& path, EntryIdentity* identity) override;
    Status identify(const std::string& path, FileIdentity* identity) override;
    Status checkRename(const std::string& from, const std::string& to) override;
    Status syncDirectory(const std::string& directory) override;
    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override;
    Status createDirectory(const std::string& path) override;
    Status removeDirectory(const std::string& path) override;
    // freeSpace is passed on, not counted: it only looks.

    // Counts one operation and tells whether it is to fail: 0 to go ahead, else the
    // error number. *shortWrite says the failure is a short write. Open files call it
    // too; later kinds of fault build on it.
    // The record files are read and written by two threads at once, and the name file
    // written beside them: counting and the log are kept one operation at a time.
    virtual int step(const std::string& operation, const std::string& path,
                     bool* shortWrite = nullptr);

  protected:
    // Called within step for operation k (1-based), before it is done or fails.
    virtual void counted(long /*k*/) {}

  private:
    Status open(const char* operation, const char* what, const std::string& path,
                std::unique_ptr<File>* file,
                const std::function<Status(std::unique_ptr<File>*)>& opener);

    mutable std::mutex mutex_;
    long count_ = 0;
    long failAt_ = 0;
    int error_ = EIO;
    bool fromThenOn_ = false;
    bool shortWrite_ = false;
    bool injected_ = false;
    bool skipSyncs_ = false;
    std::vector<std::string> log_;
    std::vector<std::string> only_;
    std::vector<std::string> writebacks_;
};

}  // namespace tolmir::testing
