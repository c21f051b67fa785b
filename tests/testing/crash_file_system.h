// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file layer for tests that passes everything to a real one and keeps track of what in
// one directory has reached the disk: a file's data once it is synced, the directory's
// entries (creations, renames, removals) once the directory is synced. Before every
// operation it records the directory as a power cut at that moment would leave it: the
// entries as of the last directory sync, each file's content as of its last sync (empty
// when it was never synced). Recovery run on each such image must find a whole set.
// A disk may also keep more than was synced. Two harsher kinds of image are recorded as
// well: torn writes, where each file that grew since its last sync holds its synced
// bytes and half of what came after them; and the directory's entries as they are now
// (renames and creations kept though not synced) with each file's data as of its last
// sync, torn as well or not. Folders one level down (the earlier generations) are tracked
// too, their files named "FOLDER/NAME": a folder made is on the disk once the directory is
// synced, a file moved into it once the folder is, and its files are in an image only
// while the folder is.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "testing/forwarding_file_system.h"
#include "testing/rotation_database.h"

namespace tolmir::testing {

class CrashFileSystem : public ForwardingFileSystem {
  public:
    // Everything in `directory` (ending in "/") now counts as on the disk.
    CrashFileSystem(FileSystem& base, std::string directory);

    // The crash images recorded so far, the one before operation k at index k - 1.
    const std::vector<FileMap>& images() const { return images_; }
    // The image of a crash now.
    FileMap crashImage() const;
    // The harsher images recorded so far, without repeats and without those that equal
    // the plain image of the same moment.
    const std::vector<FileMap>& harsherImages() const { return harsherImages_; }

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
    // entryKindOf is passed on: a look that changes nothing on the disk.
    Status entryIdentityOf(const std::string& path, EntryIdentity* identity) override;
    Status identify(const std::string& path, FileIdentity* identity) override;
    Status checkRename(const std::string& from, const std::string& to) override;
    Status syncDirectory(const std::string& directory) override;
    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override;
    Status createDirectory(const std::string& path) override;
    Status removeDirectory(const std::string& path) override;

    // Called by the open files, holding serial(): two threads may read one file and
    // write another at once, and each image is of one moment between operations.
    void beforeOperation();
    void fileSynced(const std::string& path);
    std::mutex& serial() { return serial_; }

  private:
    // The image of `entries` with the synced data, and with `torn` half of what each file
    // holds beyond it.
    FileMap imageOf(const std::map<std::string, std::size_t>& entries, const FileMap& now,
                    bool torn) const;
    // The plain name when `path` is in the directory, else empty.
    std::string tracked(const std::string& path) const;
    Status open(const std::string& path, std::unique_ptr<File>* file, bool creates,
                const std::function<Status(std::unique_ptr<File>*)>& opener);

    std::string directory_;
    std::mutex serial_;
    std::vector<std::string> durableData_;               // by file identity
    std::map<std::string, std::size_t> entries_;         // the directory as it is
    std::map<std::string, std::size_t> durableEntries_;  // as of its last sync
    std::set<std::string> folders_, durableFolders_;     // "FOLDER", as entries_
    std::vector<FileMap> images_;
    std::vector<FileMap> harsherImages_;
};

}  // namespace tolmir::testing
