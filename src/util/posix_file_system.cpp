#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
std::string lockedMark(const std::string& path, const struct stat& st) {
#ifdef __linux__
    (void)st;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (known && (flags & FS_IMMUTABLE_FL)) return "immutable";
    if (known && (flags & FS_APPEND_FL)) return "append-only";
    return "";
#elif defined(UF_IMMUTABLE)
    (void)path;
    if (st.st_flags & (UF_IMMUTABLE | SF_IMMUTABLE)) return "immutable";
    if (st.st_flags & (UF_APPEND | SF_APPEND)) return "append-only";
    return "";
#else
    (void)path;
    (void)st;
    return "";
#endif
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

class PosixLock final : public DirectoryLock {
  public:
    explicit PosixLock(int fd) : fd_(fd) {}
    ~PosixLock() override { ::close(fd_); }  // closing drops the lock

  private:
    int fd_;
};

class PosixFileSystem final : public FileSystem {
  public:
    Status openRead(const std::string& path, std::unique_ptr<File>* file) override {
        return open(path, O_RDONLY, "open", file);
    }
    Status openReadWrite(const std::string& path, std::unique_ptr<File>* file) override {
        return open(path, O_RDWR | O_CREAT, "open", file);
    }
    Status create(const std::string& path, std::unique_ptr<File>* file) override {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure("create", path, errno);
        return open(path, O_RDWR | O_CREAT | O_EXCL, "create", file);
    }
    Status openAppend(const std::string& path, std::unique_ptr<File>* file) override {
        return open(path, O_WRONLY | O_CREAT | O_APPEND, "open", file);
    }

    Status readInput(const std::string& path, std::string* bytes) override {
        bytes->clear();
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return failure("open", path, errno);
        char buffer[64 * 1024];
        for (;;) {
            ssize_t r = ::read(fd, buffer, sizeof buffer);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                int error = errno;
                ::close(fd);
                return failure("read", path, error);
            }
            if (r == 0) break;
            bytes->append(buffer, static_cast<std::size_t>(r));
        }
        if (::close(fd) != 0 && errno != EINTR) return failure("close", path, errno);
        return Status::ok();
    }

    Status rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return failure("rename", from + " to " + to, errno);
        return Status::ok();
    }

    Status remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) return failure("delete", path, errno);
        return Status::ok();
    }

    Status createDirectory(const std::string& path) override {
        std::string parent = path;
        while (!parent.empty() && parent.back() == '/') parent.pop_back();
        const std::size_t slash = parent.rfind('/');
        parent = slash == std::string::npos ? "." : parent.substr(0, slash + 1);
        struct stat in = {};
        if (::stat(parent.c_str(), &in) != 0) return failure("examine", parent, errno);
        if (::mkdir(path.c_str(), in.st_mode & 0777) != 0)
            return failure("create the directory", path, errno);
        return Status::ok();
    }

    Status removeDirectory(const std::string& path) override {
        if (::rmdir(path.c_str()) != 0) return failure("remove the directory", path, errno);
        return Status::ok();
    }

    Status freeSpace(const std::string& directory, std::uint64_t* bytes) override {
        struct statvfs disk = {};
        if (::statvfs(directory.empty() ? "." : directory.c_str(), &disk) != 0)
            return failure("examine the disk of", directory, errno);
        *bytes = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
        return Status::ok();
    }

    Status listDirectory(const std::string& directory,
                         std::vector<DirectoryEntry>* entries) override {
        entries->clear();
        DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
        if (!dir) return failure("read the directory", directory, errno);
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
            bool isDirectory = e->d_type == DT_UNKNOWN || e->d_type == DT_LNK
                                   ? kindOf(joined(directory, name)) == FileKind::directory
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
        if (::lstat(path.c_str(), &st) != 0) {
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
        if (::stat(path.c_str(), &st) != 0) return failure("examine", path, errno);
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

    Status checkRename(const std::string& from, const std::string& to) override {
        const std::string what = "rename " + from + " to " + to;
        const std::string directory = directoryOf(from);
        struct stat dir = {};
        struct stat source = {};
        struct stat target = {};
        if (::stat(directory.c_str(), &dir) != 0) return failure("examine", directory, errno);
        if (::lstat(from.c_str(), &source) != 0) return failure("examine", from, errno);
        const bool replaces = ::lstat(to.c_str(), &target) == 0;
        if (!replaces && errno != ENOENT) return failure("examine", to, errno);

        if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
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
        for (const auto& [path, st, there] :
             {std::tuple{directory, dir, true}, std::tuple{from, source, true},
              std::tuple{to, target, replaces}}) {
            if (!there) continue;
            const std::string mark = lockedMark(path, st);
            if (!mark.empty())
                return Status::refused("cannot " + what + ": " + path + " is marked " + mark);
        }
        return Status::ok();
    }

    Status syncDirectory(const std::string& directory) override {
        int fd =
            ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return failure("open the directory", directory, errno);
        int rc;
        do {
            rc = ::fsync(fd);
        } while (rc != 0 && errno == EINTR);
        int error = errno;
        ::close(fd);
        if (rc != 0) return failure("sync the directory", directory, error);
        return Status::ok();
    }

    Status lockDirectory(const std::string& directory,
                         std::unique_ptr<DirectoryLock>* lock) override {
        int fd =
            ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return failure("open the directory", directory, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Status::refused(directory + " is in use by another run of tolmir");
            return failure("lock", directory, error);
        }
        *lock = std::make_unique<PosixLock>(fd);
        return Status::ok();
    }

  private:
    static FileKind examined(const std::string& path, bool followLinks, int* error) {
        struct stat st;
        if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
            if (error) *error = (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
            return FileKind::missing;
        }
        if (error) *error = 0;
        return kindOfMode(st.st_mode);
    }

    static std::string joined(const std::string& directory, const std::string& name) {
        if (directory.empty()) return name;
        return directory.back() == '/' ? directory + name : directory + "/" + name;
    }

    // Links are not followed and a FIFO does not hold the open up (it would wait for a
    // writer for ever); anything but a regular file is then refused before any byte moves.
    Status open(const std::string& path, int flags, const char* what, std::unique_ptr<File>* file) {
        int fd;
        do {
            fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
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
