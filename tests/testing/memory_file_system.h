// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file layer held wholly in memory, for tests and fuzz targets that must not touch the
// disk: files are byte vectors, directories a set of paths, the root "/" always there.
// Failures are worded as the real layer words them ("cannot open /d/X: No such file or
// directory"), with the same error numbers. An open file keeps its bytes across a rename
// or removal, as an open file on disk does. Locks exclude each other per directory.
// Operations on the file system may come from two threads at once (a run writes its name
// file beside its record files); each open file is used by one thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "util/file_system.h"

namespace tolmir::testing {

class MemoryFileSystem : public FileSystem {
  public:
    using Bytes = std::vector<std::uint8_t>;

    MemoryFileSystem();

    // Set-up and inspection outside the counted operations. Parent directories of a
    // written file are made as needed.
    void addDirectory(const std::string& path);
    void writeFile(const std::string& path, std::string_view bytes);
    void writeFile(const std::string& path, const Bytes& bytes);
    // Nullptr when there is no such file.
    const Bytes* fileBytes(const std::string& path) const;
    // Every file path and its bytes, and every directory: a picture to compare.
    std::map<std::string, Bytes> snapshot() const;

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
    Status entryIdentityOf(const std::string& path, EntryIdentity* identity) override;
    // A file's identity is its bytes' place in memory and its size: there are no times,
    // so a write that keeps the size goes unseen.
    Status identify(const std::string& path, FileIdentity* identity) override;
    // Every rename whose source is there is allowed: nothing is ever marked.
    Status checkRename(const std::string& from, const std::string& to) override;
    Status syncDirectory(const std::string& directory) override;
    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override;

  private:
    enum class Mode { read, readWrite, create, append };
    Status open(const std::string& path, Mode mode, std::unique_ptr<File>* file);
    bool parentExists(const std::string& path) const;

    // Held by every operation; recursive, as some are made of others.
    std::recursive_mutex mutex_;
    std::map<std::string, std::shared_ptr<Bytes>> files_;
    std::set<std::string> directories_;
    std::shared_ptr<std::set<std::string>> locked_;
};

}  // namespace tolmir::testing
