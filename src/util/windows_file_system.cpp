// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer on Windows. Paths are UTF-8 inside the program and UTF-16 at the API;
// "/" and "\" both separate. Error numbers are the system's (GetLastError), worded with
// its own text.
//
// Durability: FlushFileBuffers makes a file's data durable. A directory cannot be flushed
// there; instead every rename is made with MOVEFILE_WRITE_THROUGH, which returns only once
// the rename is on the disk, and the file system journals its directory entries, so
// syncDirectory has nothing left to do.
//
// A locked directory is held open and known by its identity (volume and file index); the
// calls here go by name, so the rotation checks that the name still leads to it just
// before its commit (checkDirectoryUnmoved).

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "util/file_system.h"
#include "util/windows_text.h"

namespace tolmir {
namespace {

Status lastFailure(const std::string& what, const std::string& path) {
    return fileFailure(what, path, static_cast<int>(GetLastError()));
}

class WindowsFile final : public File {
  public:
    WindowsFile(HANDLE handle, std::string path, bool appending, bool writable)
        : handle_(handle), path_(std::move(path)), appending_(appending), writable_(writable) {}
    ~WindowsFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    Status readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* got) override {
        std::size_t done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < n) {
            OVERLAPPED at = place(offset + done);
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
            DWORD read = 0;
            if (!ReadFile(handle_, out + done, chunk, &read, &at)) {
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                *got = done;
                return lastFailure("read", path_);
            }
            if (read == 0) break;
            done += read;
        }
        *got = done;
        return Status::ok();
    }

    Status writeAt(std::uint64_t offset, const void* data, std::size_t n) override {
        return writeAll(&offset, data, n);
    }

    Status append(const void* data, std::size_t n) override { return writeAll(nullptr, data, n); }

    Status size(std::uint64_t* bytes) override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle_, &size)) return lastFailure("examine", path_);
        *bytes = static_cast<std::uint64_t>(size.QuadPart);
        return Status::ok();
    }

    Status sync() override {
        if (writable_) {
            if (!FlushFileBuffers(handle_)) return lastFailure("sync", path_);
            return Status::ok();
        }
        // The system flushes only through a handle that may write: a file opened for
        // reading (a new file opened again just for its flush) takes one for the moment.
        HANDLE flushing = CreateFileW(utf8ToWide(path_).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (flushing == INVALID_HANDLE_VALUE) return lastFailure("sync", path_);
        const BOOL flushed = FlushFileBuffers(flushing);
        const DWORD error = GetLastError();
        CloseHandle(flushing);
        if (!flushed) return fileFailure("sync", path_, static_cast<int>(error));
        return Status::ok();
    }

    Status close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return Status::ok();
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!CloseHandle(handle)) return lastFailure("close", path_);
        return Status::ok();
    }

    const std::string& path() const override { return path_; }

  private:
    static OVERLAPPED place(std::uint64_t offset) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }

    // At `offset`, or at the end of the file when it is null.
    Status writeAll(const std::uint64_t* offset, const void* data, std::size_t n) {
        std::size_t done = 0;
        const auto* in = static_cast<const char*>(data);
        while (done < n) {
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
            DWORD written = 0;
            BOOL ok;
            if (offset) {
                OVERLAPPED at = place(*offset + done);
                ok = WriteFile(handle_, in + done, chunk, &written, &at);
            } else {
                // The end of the file, whatever was written at an offset before.
                OVERLAPPED at{};
                at.Offset = 0xFFFFFFFFu;
                at.OffsetHigh = 0xFFFFFFFFu;
                ok = WriteFile(handle_, in + done, chunk, &written, appending_ ? &at : nullptr);
            }
            if (!ok) return lastFailure("write", path_);
            if (written == 0) return fileFailure("write", path_, ERROR_DISK_FULL);
            done += written;
        }
        return Status::ok();
    }

    HANDLE handle_;
    std::string path_;
    bool appending_;
    bool writable_;
};

std::string directoryOrDot(const std::string& directory) {
    return directory.empty() ? "." : directory;
}

// Which directory a handle is open on: its volume and its file index.
struct DirectoryIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const DirectoryIdentity&) const = default;
};

// "data\" and "data/" -> "data"; "" -> "."
std::string directoryKey(const std::string& directory) {
    const std::size_t end = directory.find_last_not_of("/\\");
    if (end == std::string::npos) return directory.empty() ? "." : directory.substr(0, 1);
    return directory.substr(0, end + 1);
}

// Opens the directory entry itself: a junction or a symbolic link there is opened as
// what it is, not followed, and refused by the caller.
HANDLE openDirectoryEntry(const std::string& directory) {
    return CreateFileW(utf8ToWide(directoryOrDot(directory)).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

// The directories the run's locks hold, by key, with the identity each had when it was
// opened: the rotation checks before its commit that the name still leads there
// (checkDirectoryUnmoved), since Windows has no calls relative to a directory handle.
class HeldDirectories {
  public:
    bool find(const std::string& key, DirectoryIdentity* identity) const {
        std::lock_guard lock(mutex_);
        auto it = held_.find(key);
        if (it == held_.end()) return false;
        *identity = it->second;
        return true;
    }
    void add(const std::string& key, const DirectoryIdentity& identity) {
        std::lock_guard lock(mutex_);
        held_[key] = identity;
    }
    void drop(const std::string& key) {
        std::lock_guard lock(mutex_);
        held_.erase(key);
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, DirectoryIdentity> held_;
};

HeldDirectories& heldDirectories() {
    static HeldDirectories held;
    return held;
}

// The lock keeps the directory open for as long as it is held.
class WindowsLock final : public DirectoryLock {
  public:
    WindowsLock(HANDLE mutex, HANDLE directory, std::string key, const DirectoryIdentity& identity)
        : mutex_(mutex), directory_(directory), key_(std::move(key)) {
        heldDirectories().add(key_, identity);
    }
    ~WindowsLock() override {
        heldDirectories().drop(key_);
        CloseHandle(directory_);
        CloseHandle(mutex_);
    }

  private:
    HANDLE mutex_;
    HANDLE directory_;
    std::string key_;
};

class WindowsFileSystem final : public FileSystem {
  public:
    Status openRead(const std::string& path, std::unique_ptr<File>* file) override {
        return open(path, GENERIC_READ, OPEN_EXISTING, "open", false, file);
    }
    Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) override {
        return open(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, "open", false, file);
    }
    // `like` is never known here (accessOf keeps its default): a new file takes the
    // access its directory hands down, as every file made there does.
    Status create(const std::string& path, std::unique_ptr<File>* file,
                  const FileAccess& /*like*/ = FileAccess()) override {
        // Afresh: whatever entry has the name (a link, a second name of another file) goes
        // first, and the new file is made only if nothing took the name meanwhile.
        if (!DeleteFileW(utf8ToWide(path).c_str())) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND)
                return fileFailure("create", path, static_cast<int>(error));
        }
        return open(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, "create", false, file);
    }
    Status openAppend(const std::string& path, std::unique_ptr<File>* file,
                      const FileAccess& /*like*/ = FileAccess()) override {
        return open(path, GENERIC_WRITE, OPEN_ALWAYS, "open", true, file);
    }

    Status readInput(const std::string& path, const InputBlocks& take) override {
        // Whatever the user names as input: a file (through a link too), a pipe, or the
        // console as CONIN$.
        HANDLE handle = CreateFileW(utf8ToWide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return lastFailure("open", path);
        Status s = readHandle(handle, path, take);
        CloseHandle(handle);
        return s;
    }

    Status readStandardInput(const InputBlocks& take) override {
        HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
            return Status::notFound("there is no standard input to read");
        return readHandle(handle, "standard input", take);
    }

    Status rename(const std::string& from, const std::string& to) override {
        if (!MoveFileExW(utf8ToWide(from).c_str(), utf8ToWide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return lastFailure("rename", from + " to " + to);
        return Status::ok();
    }

    Status remove(const std::string& path) override {
        if (!DeleteFileW(utf8ToWide(path).c_str())) return lastFailure("delete", path);
        return Status::ok();
    }

    // The new folder inherits the ACL of the one it is made in.
    Status createDirectory(const std::string& path) override {
        if (!CreateDirectoryW(utf8ToWide(path).c_str(), nullptr))
            return lastFailure("create the directory", path);
        return Status::ok();
    }

    Status removeDirectory(const std::string& path) override {
        if (!RemoveDirectoryW(utf8ToWide(path).c_str()))
            return lastFailure("remove the directory", path);
        return Status::ok();
    }

    Status freeSpace(const std::string& directory, std::uint64_t* bytes) override {
        ULARGE_INTEGER available;
        if (!GetDiskFreeSpaceExW(utf8ToWide(directoryOrDot(directory)).c_str(), &available, nullptr,
                                 nullptr))
            return lastFailure("examine the disk of", directory);
        *bytes = available.QuadPart;
        return Status::ok();
    }

    Status listDirectory(const std::string& directory,
                         std::vector<DirectoryEntry>* entries) override {
        entries->clear();
        std::string pattern = directoryOrDot(directory);
        if (pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
        pattern += '*';
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(utf8ToWide(pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            // An empty directory still lists "." and ".."; nothing at all means it is not
            // there or cannot be read.
            return lastFailure("read the directory", directory);
        }
        DWORD error = ERROR_NO_MORE_FILES;
        do {
            std::string name = wideToUtf8(found.cFileName);
            if (name == "." || name == "..") continue;
            entries->push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        } while (FindNextFileW(search, &found) || (error = GetLastError()) != ERROR_NO_MORE_FILES);
        FindClose(search);
        if (error != ERROR_NO_MORE_FILES)
            return fileFailure("read the directory", directory, static_cast<int>(error));
        return Status::ok();
    }

    FileKind kindOf(const std::string& path, int* error = nullptr) override {
        return examine(path, true, error);
    }

    FileKind entryKindOf(const std::string& path, int* error = nullptr) override {
        return examine(path, false, error);
    }

    Status entryIdentityOf(const std::string& path, EntryIdentity* identity) override {
        *identity = EntryIdentity();
        // The entry itself: a symbolic link or junction is opened as what it is.
        HANDLE entry = CreateFileW(
            utf8ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (entry == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Status::ok();
            return fileFailure("examine", path, static_cast<int>(error));
        }
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL known = GetFileInformationByHandle(entry, &info);
        const DWORD type = GetFileType(entry);
        const DWORD error = GetLastError();
        CloseHandle(entry);
        if (!known) return fileFailure("examine", path, static_cast<int>(error));
        identity->symbolicLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        identity->kind = identity->symbolicLink                               ? FileKind::other
                         : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::directory
                         : type == FILE_TYPE_DISK                             ? FileKind::regular
                                                                              : FileKind::other;
        identity->device = info.dwVolumeSerialNumber;
        identity->inode =
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        return Status::ok();
    }

    Status identify(const std::string& path, FileIdentity* identity) override {
        HANDLE file = CreateFileW(utf8ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return lastFailure("examine", path);
        BY_HANDLE_FILE_INFORMATION info;
        FILE_BASIC_INFO times;
        const bool known = GetFileInformationByHandle(file, &info) &&
                           GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times);
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (!known) return fileFailure("examine", path, static_cast<int>(error));
        // The volume and the file index are what device and inode are elsewhere; the
        // times are in units of 100 ns.
        identity->device = info.dwVolumeSerialNumber;
        identity->inode =
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        identity->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        identity->modified = times.LastWriteTime.QuadPart * 100;
        identity->changed = times.ChangeTime.QuadPart * 100;
        return Status::ok();
    }

    Status checkRename(const std::string& from, const std::string& to) override {
        // What Windows tells without trying: a read-only file cannot be replaced. Whether
        // the directory's access list lets this process rename is known only by trying,
        // which the rotation's undo then answers for.
        if (GetFileAttributesW(utf8ToWide(from).c_str()) == INVALID_FILE_ATTRIBUTES)
            return lastFailure("examine", from);
        const DWORD target = GetFileAttributesW(utf8ToWide(to).c_str());
        if (target == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Status::ok();
            return fileFailure("examine", to, static_cast<int>(error));
        }
        if (target & FILE_ATTRIBUTE_READONLY)
            return Status::refused("cannot rename " + from + " to " + to + ": " + to +
                                   " is marked read-only");
        return Status::ok();
    }

    Status syncDirectory(const std::string& directory) override {
        if (kindOf(directoryOrDot(directory)) != FileKind::directory)
            return fileFailure("open the directory", directory, ERROR_PATH_NOT_FOUND);
        return Status::ok();
    }

    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override {
        // The lock is a named mutex of the session, keyed on the directory's identity (its
        // volume and file index), so that every spelling of one directory takes the same
        // lock, and nothing is added to the user's directory. The system releases it when
        // the process ends, however it ends.
        HANDLE dir = openDirectoryEntry(directory);
        if (dir == INVALID_HANDLE_VALUE) return lastFailure("open the directory", directory);
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL known = GetFileInformationByHandle(dir, &info);
        const DWORD infoError = GetLastError();
        if (!known) {
            CloseHandle(dir);
            return fileFailure("examine", directory, static_cast<int>(infoError));
        }
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            CloseHandle(dir);
            return Status::refused(directory +
                                   " is a link or a junction: tolmir works only in the directory "
                                   "itself; name the directory it leads to");
        }
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            CloseHandle(dir);
            return fileFailure("open the directory", directory, ERROR_DIRECTORY);
        }
        wchar_t name[96];
        swprintf(name, 96, L"Local\\tolmir-lock-%08lx-%08lx%08lx",
                 static_cast<unsigned long>(info.dwVolumeSerialNumber),
                 static_cast<unsigned long>(info.nFileIndexHigh),
                 static_cast<unsigned long>(info.nFileIndexLow));
        HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
        if (!mutex) {
            Status s = lastFailure("lock", directory);
            CloseHandle(dir);
            return s;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            CloseHandle(dir);
            return Status::refused(directory + " is in use by another run of tolmir");
        }
        *lock = std::make_unique<WindowsLock>(
            mutex, dir, directoryKey(directory),
            DirectoryIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow});
        return Status::ok();
    }

    Status checkDirectoryUnmoved(const std::string& directory) override {
        DirectoryIdentity held;
        if (!heldDirectories().find(directoryKey(directory), &held)) return Status::ok();
        const std::string moved = directory + " is no longer the directory tolmir opened: it was ";
        HANDLE dir = openDirectoryEntry(directory);
        if (dir == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return Status::refused(moved + "moved or removed while tolmir worked in it");
            return fileFailure("examine", directory, static_cast<int>(error));
        }
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL known = GetFileInformationByHandle(dir, &info);
        const DWORD error = GetLastError();
        CloseHandle(dir);
        if (!known) return fileFailure("examine", directory, static_cast<int>(error));
        const DirectoryIdentity now{info.dwVolumeSerialNumber, info.nFileIndexHigh,
                                    info.nFileIndexLow};
        if (!(now == held))
            return Status::refused(moved + "moved, and " +
                                   ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                                        ? "a link"
                                        : "something else") +
                                   " put in its place, while tolmir worked in it");
        return Status::ok();
    }

  private:
    static Status readHandle(HANDLE handle, const std::string& shownName, const InputBlocks& take) {
        DWORD mode = 0;
        if (GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode))
            return readConsole(handle, shownName, take);
        std::string block(64 * 1024, '\0');
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(handle, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
                const DWORD error = GetLastError();
                // A pipe whose writer has gone has ended.
                if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return Status::ok();
                return fileFailure("read", shownName, static_cast<int>(error));
            }
            if (got == 0) return Status::ok();
            Status s = take(std::string_view(block.data(), got));
            if (!s) return s;
        }
    }

    // The console gives what the user types as UTF-16, whatever its code page: it goes on
    // as UTF-8 behind a byte-order mark, which tells the reader so whatever the files are
    // said to be in. A line that begins with Ctrl+Z ends the input, as the console's own
    // programs take it.
    static Status readConsole(HANDLE handle, const std::string& shownName,
                              const InputBlocks& take) {
        Status s = take("\xEF\xBB\xBF");
        bool lineStart = true;
        wchar_t buffer[4096];
        while (s) {
            DWORD got = 0;
            if (!ReadConsoleW(handle, buffer, 4096, &got, nullptr))
                return lastFailure("read", shownName);
            if (got == 0) return Status::ok();
            const std::wstring_view text(buffer, got);
            std::size_t end = text.size();
            for (std::size_t i = 0; i < text.size() && end == text.size(); ++i) {
                if (text[i] == 0x1A && lineStart) end = i;
                lineStart = text[i] == L'\n';
            }
            s = take(wideToUtf8(text.substr(0, end)));
            if (end < text.size()) return s;
        }
        return s;
    }

    // What `path` is, through a link when `followLinks` (the link's target, as a POSIX
    // stat), else the entry itself.
    static FileKind examine(const std::string& path, bool followLinks, int* error) {
        std::string examined = path;
        // A drive root ("C:", "C:/") is a directory as it stands.
        if (examined.size() == 2 && examined[1] == ':') examined += '/';
        const std::wstring wide = utf8ToWide(examined);
        DWORD attributes = GetFileAttributesW(wide.c_str());
        DWORD failed = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
        if (!failed && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            if (!followLinks) {
                if (error) *error = 0;
                return FileKind::link;
            }
            HANDLE target =
                CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            BY_HANDLE_FILE_INFORMATION info;
            if (target != INVALID_HANDLE_VALUE && GetFileInformationByHandle(target, &info)) {
                attributes = info.dwFileAttributes;
            } else {
                failed = GetLastError();
            }
            if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
        }
        if (failed) {
            const bool absent = failed == ERROR_FILE_NOT_FOUND || failed == ERROR_PATH_NOT_FOUND ||
                                failed == ERROR_INVALID_NAME || failed == ERROR_NOT_READY ||
                                failed == ERROR_BAD_NETPATH || failed == ERROR_INVALID_DRIVE;
            if (error) *error = absent ? 0 : static_cast<int>(failed);
            return FileKind::missing;
        }
        if (error) *error = 0;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::directory;
        if (attributes & FILE_ATTRIBUTE_DEVICE)
            return followLinks ? FileKind::other : FileKind::device;
        return FileKind::regular;
    }

    static Status open(const std::string& path, DWORD access, DWORD disposition, const char* what,
                       bool appending, std::unique_ptr<File>* file) {
        // Shared in every way, as a POSIX file is: the host program keeps its database open
        // while it reads and writes, the change list has two handles of its own, and
        // deleting and renaming stay possible, so that a file left open never blocks the
        // rotation.
        const bool writable = access != GENERIC_READ;
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        if (writable && appending) access = FILE_APPEND_DATA | SYNCHRONIZE;
        // The entry itself is opened, never what a link names; anything but a plain file on
        // a disk (a link, a directory, a pipe, a device) is refused before a byte moves.
        HANDLE handle = CreateFileW(utf8ToWide(path).c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return lastFailure(what, path);
        BY_HANDLE_FILE_INFORMATION info;
        const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
        if (!onDisk || !GetFileInformationByHandle(handle, &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
            const FileKind kind = !onDisk ? FileKind::device
                                  : (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                                      ? FileKind::link
                                      : FileKind::directory;
            CloseHandle(handle);
            return notRegularFile(path, kind);
        }
        *file = std::make_unique<WindowsFile>(handle, path, appending, writable);
        return Status::ok();
    }
};

}  // namespace

Status fileFailure(const std::string& what, const std::string& path, int error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = n > 0 ? wideToUtf8(std::wstring_view(text, n)) : "";
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    if (reason.empty()) reason = "system error " + std::to_string(error);
    std::string message = "cannot " + what + " " + path + ": " + reason;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return Status::notFound(message).withSystemError(error);
    return Status::ioError(message).withSystemError(error);
}

FileSystem& systemFileSystem() {
    static WindowsFileSystem fs;
    return fs;
}

}  // namespace tolmir
