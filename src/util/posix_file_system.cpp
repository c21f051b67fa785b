// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include "util/file_system.h"

namespace tolmir {
namespace {

Status failure(const std::string& what, const std::string& path, int error) {
    return fileFailure(what, path, error);
}

// Reads `fd` to its end, block by block, into `take`; a signal's interruption is no end.
Status readDescriptor(int fd, const std::string& shownName, const FileSystem::InputBlocks& take) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return failure("read", shownName, errno);
        if (r == 0) return Status::ok();
        Status s = take(std::string_view(buffer, static_cast<std::size_t>(r)));
        if (!s) return s;
    }
}

// Links have been looked through (stat) or not (lstat) by the caller.
FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    if (S_ISLNK(mode)) return FileKind::link;
    if (S_ISFIFO(mode)) return FileKind::fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::device;
    return FileKind::other;
}

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The immutable or append-only mark of a file or directory, which forbids renaming it,
// replacing it or (on a directory) changing its entries: "immutable", "append-only", or
// empty when it has neither or the system cannot tell.
std::string lockedMark(int at, const std::string& path, const struct stat& st) {
#ifdef __linux__
    (void)st;
    int fd = ::openat(at, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (known && (flags & FS_IMMUTABLE_FL)) return "immutable";
    if (known && (flags & FS_APPEND_FL)) return "append-only";
    return "";
#elif defined(UF_IMMUTABLE)
    (void)at;
    (void)path;
    if (st.st_flags & (UF_IMMUTABLE | SF_IMMUTABLE)) return "immutable";
    if (st.st_flags & (UF_APPEND | SF_APPEND)) return "append-only";
    return "";
#else
    (void)at;
    (void)path;
    (void)st;
    return "";
#endif
}

// A directory the run holds open (lockDirectory), with the name it was opened by.
struct HeldDirectory {
    int fd = -1;
    std::string named;  // as given, without the trailing "/"
    dev_t device = 0;
    ino_t inode = 0;
    ~HeldDirectory() {
        if (fd >= 0) ::close(fd);
    }
};

// "data//" and "data" -> "data/"; "" stays "" (the current directory), "/" stays "/".
std::string directoryKey(const std::string& directory) {
    std::size_t end = directory.find_last_not_of('/');
    if (end == std::string::npos) return directory.empty() ? "" : "/";
    return directory.substr(0, end + 1) + "/";
}

// The directories held by the run's locks, by key: every name in one of them is opened,
// renamed, removed and examined relative to its descriptor, so that a directory swapped
// for a link (or moved away) after it was opened never sends a file anywhere else. Shared
// by every thread; an operation keeps the descriptor it uses alive (shared_ptr).
class HeldDirectories {
  public:
    std::shared_ptr<const HeldDirectory> find(const std::string& key) const {
        std::lock_guard lock(mutex_);
        auto it = held_.find(key);
        return it == held_.end() ? nullptr : it->second;
    }
    void add(const std::string& key, std::shared_ptr<const HeldDirectory> held) {
        std::lock_guard lock(mutex_);
        held_[key] = std::move(held);
    }
    void drop(const std::string& key, const HeldDirectory* held) {
        std::lock_guard lock(mutex_);
        auto it = held_.find(key);
        if (it != held_.end() && it->second.get() == held) held_.erase(it);
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const HeldDirectory>> held_;
};

HeldDirectories& heldDirectories() {
    static HeldDirectories held;
    return held;
}

// Where an operation on `path` goes: a name relative to the descriptor of a held
// directory, or the path itself (AT_FDCWD) in a directory the run does not hold.
struct Place {
    std::shared_ptr<const HeldDirectory> held;
    int at = AT_FDCWD;
    std::string name;
    const char* c_str() const { return name.c_str(); }
};

Place placeOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::shared_ptr<const HeldDirectory> held = heldDirectories().find(directoryKey(directory));
    if (!held && !directory.empty()) {
        // A folder of the held directory's own (the generations, TOLMIR.BAK/NAME2.001): its
        // name too is looked up from the held descriptor, not from the directory's name.
        const std::string folder = directoryKey(directory);
        const std::size_t up = folder.rfind('/', folder.size() - 2);
        const std::string sub = folder.substr(up == std::string::npos ? 0 : up + 1);
        const std::string parent = up == std::string::npos ? "" : folder.substr(0, up + 1);
        if (sub != "./" && sub != "../" && sub != "/")
            held = heldDirectories().find(directoryKey(parent));
        if (held) name = sub + (name.empty() ? "." : name);
    }
    if (!held) return {nullptr, AT_FDCWD, path};
    const int fd = held->fd;
    return {std::move(held), fd, name.empty() ? "." : name};
}

// The directory itself: its held descriptor, or its path.
Place placeOfDirectory(const std::string& directory) {
    std::shared_ptr<const HeldDirectory> held = heldDirectories().find(directoryKey(directory));
    if (!held) {
        // A folder in a held directory: by its name there (placeOf).
        std::string name = directory;
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        Place inHeld = name.empty() || name == "/" ? Place{} : placeOf(name);
        if (inHeld.held) return inHeld;
        return {nullptr, AT_FDCWD, directory.empty() ? "." : directory};
    }
    const int fd = held->fd;
    return {std::move(held), fd, "."};
}

class PosixFile final : public File {
  public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    Status readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* got) override {
        std::size_t done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < n) {
            ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR) continue;
                *got = done;
                return failure("read", path_, errno);
            }
            if (r == 0) break;
            done += static_cast<std::size_t>(r);
        }
        *got = done;
        return Status::ok();
    }

    Status writeAt(std::uint64_t offset, const void* data, std::size_t n) override {
        std::size_t done = 0;
        const auto* in = static_cast<const char*>(data);
        while (done < n) {
            ssize_t w = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return failure("write", path_, errno);
            }
            // A write that takes nothing would loop for ever; the disk is full in practice.
            if (w == 0) return failure("write", path_, ENOSPC);
            done += static_cast<std::size_t>(w);
        }
        return Status::ok();
    }

    Status append(const void* data, std::size_t n) override {
        std::size_t done = 0;
        const auto* in = static_cast<const char*>(data);
        while (done < n) {
            ssize_t w = ::write(fd_, in + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return failure("write", path_, errno);
            }
            if (w == 0) return failure("write", path_, ENOSPC);
            done += static_cast<std::size_t>(w);
        }
        return Status::ok();
    }

    Status size(std::uint64_t* bytes) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return failure("examine", path_, errno);
        *bytes = static_cast<std::uint64_t>(st.st_size);
        return Status::ok();
    }

    Status sync() override {
        int rc;
        do {
            rc = ::fsync(fd_);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) return failure("sync", path_, errno);
        return Status::ok();
    }

    void startWriteback(std::uint64_t offset, std::uint64_t n) override {
#ifdef __linux__
        // Failures are left to sync(), which must report them anyway.
        ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(n),
                          SYNC_FILE_RANGE_WRITE);
#else
        (void)offset;
        (void)n;
#endif
    }

    Status close() override {
        if (fd_ < 0) return Status::ok();
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) return failure("close", path_, errno);
        return Status::ok();
    }

    const std::string& path() const override {
        return path_;
    }

  private:
    int fd_;
    std::string path_;
};

// Whether a failure of fchown or fchmod only says that the system does not let this
// process give that (another user's group, a disk without owners such as FAT): the file
// then keeps the narrower access it was made with.
bool notAllowed(int error) {
    return error == EPERM || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EROFS;
}

// Gives the file, created private (0600), the owner (root only), the group and the
// permissions of `like`, no more: group bits only when the group is like's.
Status giveAccess(int fd, const struct stat& made, const FileAccess& like,
                  const std::string& path) {
    const uid_t owner = ::geteuid() == 0 ? static_cast<uid_t>(like.owner) : static_cast<uid_t>(-1);
    const gid_t group = static_cast<gid_t>(like.group);
    if ((owner != static_cast<uid_t>(-1) && made.st_uid != owner) || made.st_gid != group) {
        if (::fchown(fd, owner, group) != 0) {
            if (!notAllowed(errno)) return failure("give the owner and group to", path, errno);
            // Another user's group: the owner alone, when root may give it.
            if (owner != static_cast<uid_t>(-1) &&
                ::fchown(fd, owner, static_cast<gid_t>(-1)) != 0 && !notAllowed(errno))
                return failure("give the owner to", path, errno);
        }
    }
    struct stat now;
    if (::fstat(fd, &now) != 0) return failure("examine", path, errno);
    mode_t mode = static_cast<mode_t>(like.mode & 0777);
    if (now.st_gid != group) mode &= static_cast<mode_t>(~070);
    if (::fchmod(fd, mode) != 0 && !notAllowed(errno))
        return failure("set the permissions of", path, errno);
    return Status::ok();
}

// The lock is the held directory's descriptor: closing it, once the last operation
// that uses it is done, drops the lock.
class PosixLock final : public DirectoryLock {
  public:
    PosixLock(std::string key, std::shared_ptr<const HeldDirectory> held)
        : key_(std::move(key)), held_(std::move(held)) {
        heldDirectories().add(key_, held_);
    }
    ~PosixLock() override { heldDirectories().drop(key_, held_.get()); }

  private:
    std::string key_;
    std::shared_ptr<const HeldDirectory> held_;
};

class PosixFileSystem final : public FileSystem {
  public:
    Status openRead(const std::string& path, std::unique_ptr<File>* file) override {
        return open(path, O_RDONLY, "open", file);
    }
    Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) override {
        return open(path, O_RDWR | O_CREAT, "open", file);
    }
    Status create(const std::string& path, std::unique_ptr<File>* file,
                  const FileAccess& like = FileAccess()) override {
        const Place place = placeOf(path);
        if (::unlinkat(place.at, place.c_str(), 0) != 0 && errno != ENOENT)
            return failure("create", path, errno);
        return open(path, O_RDWR | O_CREAT | O_EXCL, "create", file, &like);
    }
    Status openAppend(const std::string& path, std::unique_ptr<File>* file,
                      const FileAccess& like = FileAccess()) override {
        // Made here, exclusively, it takes `like`'s access; one that is there keeps its own.
        Status s = open(path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND, "open", file, &like);
        if (s || s.systemError() != EEXIST) return s;
        return open(path, O_WRONLY | O_APPEND, "open", file);
    }

    Status readInput(const std::string& path, const InputBlocks& take) override {
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return failure("open", path, errno);
        Status s = readDescriptor(fd, path, take);
        if (::close(fd) != 0 && errno != EINTR && s) return failure("close", path, errno);
        return s;
    }

    Status readStandardInput(const InputBlocks& take) override {
        return readDescriptor(STDIN_FILENO, "standard input", take);
    }

    Status rename(const std::string& from, const std::string& to) override {
        const Place source = placeOf(from), target = placeOf(to);
        if (::renameat(source.at, source.c_str(), target.at, target.c_str()) != 0)
            return failure("rename", from + " to " + to, errno);
        return Status::ok();
    }

    Status remove(const std::string& path) override {
        const Place place = placeOf(path);
        if (::unlinkat(place.at, place.c_str(), 0) != 0) return failure("delete", path, errno);
        return Status::ok();
    }

    Status createDirectory(const std::string& path) override {
        std::string name = path;
        while (!name.empty() && name.back() == '/') name.pop_back();
        const std::size_t slash = name.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        // Made from the held directory's descriptor, with no more permissions than it has.
        const Place in = placeOfDirectory(parent);
        struct stat status = {};
        if (::fstatat(in.at, in.c_str(), &status, 0) != 0)
            return failure("examine", parent.empty() ? "." : parent, errno);
        const Place place = placeOf(name);
        if (::mkdirat(place.at, place.c_str(), status.st_mode & 0777) != 0)
            return failure("create the directory", path, errno);
        return Status::ok();
    }

    Status removeDirectory(const std::string& path) override {
        std::string name = path;
        while (!name.empty() && name.back() == '/') name.pop_back();
        const Place place = placeOf(name);
        if (::unlinkat(place.at, place.c_str(), AT_REMOVEDIR) != 0)
            return failure("remove the directory", path, errno);
        return Status::ok();
    }

    Status freeSpace(const std::string& directory, std::uint64_t* bytes) override {
        struct statvfs disk = {};
        const Place place = placeOfDirectory(directory);
        const int result =
            place.held ? ::fstatvfs(place.at, &disk) : ::statvfs(place.c_str(), &disk);
        if (result != 0) return failure("examine the disk of", directory, errno);
        *bytes = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
        return Status::ok();
    }

    Status listDirectory(const std::string& directory,
                         std::vector<DirectoryEntry>* entries) override {
        entries->clear();
        // A descriptor of its own, so that the listing has its own position in it.
        const Place place = placeOfDirectory(directory);
        const int fd = ::openat(place.at, place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return failure("read the directory", directory, errno);
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            const int error = errno;
            ::close(fd);
            return failure("read the directory", directory, error);
        }
        int error = 0;
        for (;;) {
            // Examining an entry may set errno, so it is cleared before every readdir.
            errno = 0;
            struct dirent* e = ::readdir(dir);
            if (!e) {
                error = errno;
                break;
            }
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            bool isDirectory =
                e->d_type == DT_UNKNOWN || e->d_type == DT_LNK
                    ? ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)
                    : e->d_type == DT_DIR;
            entries->push_back({name, isDirectory});
        }
        ::closedir(dir);
        if (error != 0) return failure("read the directory", directory, error);
        return Status::ok();
    }

    FileKind kindOf(const std::string& path, int* error = nullptr) override {
        const FileKind kind = examined(path, true, error);
        return kind == FileKind::link || kind == FileKind::fifo || kind == FileKind::device
                   ? FileKind::other
                   : kind;
    }

    FileKind entryKindOf(const std::string& path, int* error = nullptr) override {
        return examined(path, false, error);
    }

    Status entryIdentityOf(const std::string& path, EntryIdentity* identity) override {
        *identity = EntryIdentity();
        struct stat st;
        const Place place = placeOf(path);
        if (::fstatat(place.at, place.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) return Status::ok();
            return failure("examine", path, errno);
        }
        identity->kind = S_ISREG(st.st_mode)   ? FileKind::regular
                         : S_ISDIR(st.st_mode) ? FileKind::directory
                                               : FileKind::other;
        identity->symbolicLink = S_ISLNK(st.st_mode);
        identity->device = static_cast<std::uint64_t>(st.st_dev);
        identity->inode = static_cast<std::uint64_t>(st.st_ino);
        return Status::ok();
    }

    Status identify(const std::string& path, FileIdentity* identity) override {
        struct stat st;
        const Place place = placeOf(path);
        if (::fstatat(place.at, place.c_str(), &st, 0) != 0) return failure("examine", path, errno);
        identity->device = static_cast<std::uint64_t>(st.st_dev);
        identity->inode = static_cast<std::uint64_t>(st.st_ino);
        identity->size = static_cast<std::uint64_t>(st.st_size);
#ifdef __APPLE__
        identity->modified = nanoseconds(st.st_mtimespec);
        identity->changed = nanoseconds(st.st_ctimespec);
#else
        identity->modified = nanoseconds(st.st_mtim);
        identity->changed = nanoseconds(st.st_ctim);
#endif
        return Status::ok();
    }

    Status accessOf(const std::string& path, FileAccess* access) override {
        *access = FileAccess();
        struct stat st;
        const Place place = placeOf(path);
        if (::fstatat(place.at, place.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) return Status::ok();
            return failure("examine", path, errno);
        }
        access->known = true;
        access->owner = static_cast<std::uint32_t>(st.st_uid);
        access->group = static_cast<std::uint32_t>(st.st_gid);
        access->mode = static_cast<std::uint32_t>(st.st_mode & 0777);
        return Status::ok();
    }

    Status checkRename(const std::string& from, const std::string& to) override {
        const std::string what = "rename " + from + " to " + to;
        const std::string directory = directoryOf(from);
        struct stat dir = {};
        struct stat source = {};
        struct stat target = {};
        const Place inDirectory = placeOfDirectory(directory), sourcePlace = placeOf(from),
                    targetPlace = placeOf(to);
        if (::fstatat(inDirectory.at, inDirectory.c_str(), &dir, 0) != 0)
            return failure("examine", directory, errno);
        if (::fstatat(sourcePlace.at, sourcePlace.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0)
            return failure("examine", from, errno);
        const bool replaces =
            ::fstatat(targetPlace.at, targetPlace.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
        if (!replaces && errno != ENOENT) return failure("examine", to, errno);

        if (::faccessat(inDirectory.at, inDirectory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            return Status::refused("cannot " + what + ": " + directory +
                                   " may not be changed by this process (" + std::strerror(errno) +
                                   ")");
        // In a sticky directory only the owner of a file (or of the directory) may rename
        // or replace it; root may do anything.
        const uid_t user = ::geteuid();
        if ((dir.st_mode & S_ISVTX) && user != 0 && user != dir.st_uid) {
            for (const auto& [path, st, there] :
                 {std::tuple{from, source, true}, std::tuple{to, target, replaces}})
                if (there && st.st_uid != user)
                    return Status::refused(
                        "cannot " + what + ": " + directory + " has the sticky bit and " + path +
                        " belongs to another user (uid " + std::to_string(st.st_uid) + ")");
        }
        for (const auto& [path, place, st, there] :
             {std::tuple{directory, &inDirectory, dir, true},
              std::tuple{from, &sourcePlace, source, true},
              std::tuple{to, &targetPlace, target, replaces}}) {
            if (!there) continue;
            const std::string mark = lockedMark(place->at, place->name, st);
            if (!mark.empty())
                return Status::refused("cannot " + what + ": " + path + " is marked " + mark);
        }
        return Status::ok();
    }

    Status syncDirectory(const std::string& directory) override {
        const Place place = placeOfDirectory(directory);
        int fd = place.at;
        if (!place.held) {
            fd = ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return failure("open the directory", directory, errno);
        }
        int rc;
        do {
            rc = ::fsync(fd);
        } while (rc != 0 && errno == EINTR);
        int error = errno;
        if (!place.held) ::close(fd);
        if (rc != 0) return failure("sync the directory", directory, error);
        return Status::ok();
    }

    // The directory is opened once, itself and not through a link, and from then on
    // everything in it goes through that descriptor (placeOf).
    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override {
        const std::string key = directoryKey(directory);
        auto held = std::make_shared<HeldDirectory>();
        held->named = key.size() > 1 ? key.substr(0, key.size() - 1) : key.empty() ? "." : key;
        held->fd = ::open(held->named.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held->fd < 0) {
            const int error = errno;
            struct stat st;
            if (::lstat(held->named.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                return Status::refused(directory +
                                       " is a symbolic link: tolmir works only in the directory "
                                       "itself; name the directory it leads to");
            return failure("open the directory", directory, error);
        }
        struct stat opened, named;
        if (::fstat(held->fd, &opened) != 0) return failure("examine", directory, errno);
        // The name must still lead to what was opened, or another directory took its place
        // in between.
        if (::lstat(held->named.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino)
            return Status::refused(directory +
                                   " was replaced by another directory or a link while tolmir "
                                   "opened it");
        held->device = opened.st_dev;
        held->inode = opened.st_ino;
        if (::flock(held->fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return Status::refused(directory + " is in use by another run of tolmir");
            return failure("lock", directory, errno);
        }
        *lock = std::make_unique<PosixLock>(key, std::move(held));
        return Status::ok();
    }

    Status checkDirectoryUnmoved(const std::string& directory) override {
        std::shared_ptr<const HeldDirectory> held = heldDirectories().find(directoryKey(directory));
        if (!held) return Status::ok();
        const std::string moved = directory + " is no longer the directory tolmir opened: it was ";
        struct stat named;
        if (::lstat(held->named.c_str(), &named) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return failure("examine", directory, errno);
            return Status::refused(moved + "moved or removed while tolmir worked in it");
        }
        if (named.st_dev != held->device || named.st_ino != held->inode)
            return Status::refused(moved + "moved, and " +
                                   (S_ISLNK(named.st_mode) ? "a link" : "something else") +
                                   " put in its place, while tolmir worked in it");
        return Status::ok();
    }

  private:
    static FileKind examined(const std::string& path, bool followLinks, int* error) {
        struct stat st;
        const Place place = placeOf(path);
        if (::fstatat(place.at, place.c_str(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
            if (error) *error = (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
            return FileKind::missing;
        }
        if (error) *error = 0;
        return kindOfMode(st.st_mode);
    }

    // Links are not followed and a FIFO does not hold the open up (it would wait for a
    // writer for ever); anything but a regular file is then refused before any byte moves.
    //
    // A file it creates with `like` known is made private and then given that access
    // (giveAccess); one without follows the umask.
    Status open(const std::string& path, int flags, const char* what, std::unique_ptr<File>* file,
                const FileAccess* like = nullptr) {
        const bool giving = like && like->known && (flags & O_CREAT);
        const Place place = placeOf(path);
        int fd;
        do {
            fd = ::openat(place.at, place.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          giving ? 0600 : 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // A link (ELOOP) or a FIFO without a reader (ENXIO for writing) is named as
            // what it is rather than by the system's word for the refusal.
            const int error = errno;
            const FileKind kind = entryKindOf(path);
            if (kind == FileKind::link || kind == FileKind::fifo || kind == FileKind::device)
                return notRegularFile(path, kind);
            return failure(what, path, error);
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            return failure(what, path, error);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            return notRegularFile(path, kindOfMode(st.st_mode));
        }
        if (giving) {
            Status s = giveAccess(fd, st, *like, path);
            if (!s) {
                ::close(fd);
                ::unlinkat(place.at, place.c_str(), 0);
                return s;
            }
        }
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd);
            return failure(what, path, error);
        }
        *file = std::make_unique<PosixFile>(fd, path);
        return Status::ok();
    }
};

}  // namespace

Status fileFailure(const std::string& what, const std::string& path, int error) {
    std::string message = "cannot " + what + " " + path + ": " + std::strerror(error);
    if (error == ENOENT) return Status::notFound(message).withSystemError(error);
    return Status::ioError(message).withSystemError(error);
}

FileSystem& posixFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

FileSystem& systemFileSystem() {
    return posixFileSystem();
}

}  // namespace tolmir
