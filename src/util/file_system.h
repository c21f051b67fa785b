// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one file layer. Every file operation of the program goes through FileSystem, so
// that tests can make any operation fail (full disk, failed rename, short read) or drop
// what was not synced, as a crash would. No other code calls the system's file functions.
//
// Paths are plain strings; a directory path ends in "/". Failures come back as a Status
// whose message names the operation, the path and the system's reason, for example
// "cannot rename /data/NAME2.NEW to /data/NAME2.DAT: Permission denied".
//
// Threads: a run calls a FileSystem from several threads at once (the count, the
// read-ahead and the store of the rewrite, the rebuild of the names, the sums of the
// check), each on files of its own, so every implementation and every double takes calls
// of its members from any thread at the same time. A File is used by one thread at a time
// and may be handed to another (through util/hand_off.h or a join); readAt alone may come
// from two threads at once on one File, at places of their own (the count's two parts).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

namespace tolmir {

// Who may use a file: its owner, its group and its permission bits (POSIX mode bits).
// Unknown where the system does not tell (Windows, where a new file takes what its
// directory hands down) or for a missing file.
struct FileAccess {
    bool known = false;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;  // permission bits only
};

// Access no wider than either `a` or `b`: the permissions both grant, with a's owner and
// group; the group bits go when the groups differ. Either, when the other is unknown.
FileAccess narrowerAccess(const FileAccess& a, const FileAccess& b);

// An open file. Offsets are in bytes from the start of the file.
class File {
  public:
    virtual ~File() = default;
    // Reads up to n bytes at offset; *got is less than n only at the end of the file.
    virtual Status readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* got) = 0;
    // Writes all n bytes at offset, growing the file as needed.
    virtual Status writeAt(std::uint64_t offset, const void* data, std::size_t n) = 0;
    // Writes all n bytes at the end of the file.
    virtual Status append(const void* data, std::size_t n) = 0;
    virtual Status size(std::uint64_t* bytes) = 0;
    // Flushes the file's data to the disk.
    virtual Status sync() = 0;
    // Asks the system to start writing n bytes at offset to the disk, without waiting: a
    // large file then reaches the disk while it is still being written, and sync() has
    // less left to wait for. Only a hint; sync() alone makes data durable and reports
    // what failed.
    virtual void startWriteback(std::uint64_t /*offset*/, std::uint64_t /*n*/) {}
    // Closing reports a failure the system only tells at close (a full network disk, ...).
    virtual Status close() = 0;
    virtual const std::string& path() const = 0;
};

struct DirectoryEntry {
    std::string name;  // the plain name, as stored
    bool isDirectory = false;
};

// `link`, `fifo` and `device` are what entryKindOf answers for such an entry; kindOf, which
// follows links, answers `other` for a FIFO or a device.
enum class FileKind { missing, regular, directory, link, fifo, device, other };

// A directory entry itself, a symbolic link not followed: what it is, and which file it
// is. Two names of one file (hard links) have one device and inode.
struct EntryIdentity {
    FileKind kind = FileKind::missing;
    bool symbolicLink = false;  // then kind is `other`
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool sameFileAs(const EntryIdentity& other) const {
        return kind != FileKind::missing && device == other.device && inode == other.inode;
    }
};

// What tells one state of a file from another without reading it: which file it is (the
// device and the inode), its length, and the times of its last modification and of the
// last change of its data or attributes, in nanoseconds. A program that writes to the
// file, or puts another file in its place, changes at least one of them.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Held for the whole run; released when destroyed.
class DirectoryLock {
  public:
    virtual ~DirectoryLock() = default;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // The four opens take only a regular file: a path that is a symbolic link, a FIFO or
    // a device is refused (notRegularFile), and opening never waits on a FIFO. Nothing is
    // ever read or written through a link planted at one of the program's file names.
    virtual Status openRead(const std::string& path, std::unique_ptr<File>* file) = 0;
    // Opens for reading and writing; creates the file, empty, when it is missing.
    virtual Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) = 0;
    // Creates the file afresh for reading and writing: whatever entry the path names (an
    // old file, a link, a second name of another file) is removed first, and the new file
    // is made exclusively, so that nothing outside the directory is written through it.
    //
    // The new file takes the access of `like` (the file it is to replace) as far as this
    // process may: its owner only when run by root, its group where the system allows,
    // and never more permission than `like` has (the group's bits go when the group could
    // not be given). It is made private and given that access before anything is written,
    // so that no other user can open it wider meanwhile. With `like` unknown (no file to
    // replace) it follows the umask.
    virtual Status create(const std::string& path, std::unique_ptr<File>* file,
                          const FileAccess& like = FileAccess()) = 0;
    // Opens for appending; creates the file when it is missing, with `like`'s access as
    // create gives it. An existing file keeps its own.
    virtual Status openAppend(const std::string& path, std::unique_ptr<File>* file,
                              const FileAccess& like = FileAccess()) = 0;
    // Reads what `path` gives to its end: a file, or a pipe, a terminal or /dev/stdin,
    // whose size says nothing; links are followed. For input the user names (EDITS). The
    // bytes go to `take` a block at a time as they come, so that the reader can bound
    // what it keeps; a failure `take` answers ends the read and is answered.
    using InputBlocks = std::function<Status(std::string_view block)>;
    virtual Status readInput(const std::string& path, const InputBlocks& take);
    // The same for the program's standard input (the command line's "-").
    virtual Status readStandardInput(const InputBlocks& take);
    // Replaces `to` when it exists.
    virtual Status rename(const std::string& from, const std::string& to) = 0;
    virtual Status remove(const std::string& path) = 0;
    virtual Status listDirectory(const std::string& directory,
                                 std::vector<DirectoryEntry>* entries) = 0;
    // Never fails: anything that cannot be examined is `missing`, with *error (when
    // given) set to the system's error number, 0 for a plain absence.
    virtual FileKind kindOf(const std::string& path, int* error = nullptr) = 0;
    // The same for the entry itself, not following a link: `link` for a symbolic link,
    // `fifo`, `device`. Without links in the layer it is kindOf.
    virtual FileKind entryKindOf(const std::string& path, int* error = nullptr) {
        return kindOf(path, error);
    }
    // The entry at `path` without following a link; a missing one is kind `missing`, not
    // a failure.
    virtual Status entryIdentityOf(const std::string& path, EntryIdentity* identity) = 0;
    // The identity of the file at `path`.
    virtual Status identify(const std::string& path, FileIdentity* identity) = 0;
    // The owner, group and permissions of the file at `path`, links not followed; a
    // missing file (or a system that does not tell) is `known` false, not a failure.
    virtual Status accessOf(const std::string& /*path*/, FileAccess* access) {
        *access = FileAccess();
        return Status::ok();
    }
    // Whether the system would let this process rename `from` to `to` (one directory,
    // replacing `to` when it is there), as far as it tells without trying: the directory's
    // write permission, its sticky bit and the files' owners, and files or a directory
    // marked immutable or append-only. Ok when nothing speaks against it, else `refused`
    // with what does; a rename may still fail for a reason no check sees (a network disk
    // that refuses, EIO).
    virtual Status checkRename(const std::string& from, const std::string& to) = 0;
    // Makes the directory's own entries (creations, renames, removals) durable.
    virtual Status syncDirectory(const std::string& directory) = 0;
    // An advisory lock on the directory, refused while another process holds one. The
    // directory is opened once, by its own name (a symbolic link there is refused), and
    // held while the lock lasts: every operation on a file in it goes to that directory,
    // even when the name is given to another directory or a link meanwhile (POSIX: every
    // call is relative to its descriptor; Windows: checkDirectoryUnmoved before the commit).
    virtual Status lockDirectory(const std::string& directory,
                                 std::unique_ptr<DirectoryLock>* lock) = 0;
    // Makes the directory `path` (ending in "/"), with no more permissions than the
    // directory it is made in; an entry already at `path` is a failure. Not durable until
    // the directory it is in is synced. For the folder of earlier generations.
    virtual Status createDirectory(const std::string& path);
    // Removes the directory `path`, which must be empty.
    virtual Status removeDirectory(const std::string& path);
    // The bytes this process may still write on the disk that holds `directory`; the
    // largest number when the system does not tell.
    virtual Status freeSpace(const std::string& directory, std::uint64_t* bytes);
    // Refused, naming the directory, when a held (locked) directory's name no longer leads
    // to the directory that was opened: it was moved, removed or replaced by a link. Ok
    // for a directory that is not held.
    virtual Status checkDirectoryUnmoved(const std::string& /*directory*/) { return Status::ok(); }
};

// The failure of a system file operation, worded as every file layer words it:
// "cannot <what> <path>: <the system's reason>", notFound for a missing file, else
// ioError, with the error number kept in the Status. Error numbers are the platform's own:
// errno on POSIX, GetLastError() on Windows.
Status fileFailure(const std::string& what, const std::string& path, int error);

// The refusal of an entry that is not a regular file where one of the program's files
// belongs: "<path> is a symbolic link, not a regular file; ...".
Status notRegularFile(const std::string& path, FileKind kind);

// The real file system of the machine the program runs on.
FileSystem& systemFileSystem();

#if !defined(_WIN32)
// The same, by the name of its only implementation here (the tests use it).
FileSystem& posixFileSystem();
#endif

}  // namespace tolmir
