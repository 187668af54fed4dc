// The registry file on disk: atomic, durable saves and the per-command lock.
//
// A save writes a temporary file "<path>.tmp.<pid>.<n>" in the registry's folder, flushes
// it (fsync), renames it over the registry file and flushes the folder, so that a crash
// leaves the old file or the new one, never a mix; on failure the temporary file is removed.
// The rename replaces the registry file's inode, so the lock is an flock on a separate
// file "<path>.lock" that is never removed or replaced; it serialises the commands that
// change the file, while readers load whatever whole file the path names at the time.
// A path ending in a symbolic link stands for the link's target: the file is locked, read
// and replaced there, and the link stays. Any file written (an export too) that exists
// and is no regular file, as /dev/null or /dev/stdout, is written into, never replaced.
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace linvhost::regdisk {
namespace {

std::string SysError(const std::string& path, const char* what, int err) {
    return path + ": " + what + ": " + std::strerror(err);
}

// The folder holding `path` ("." for a bare name).
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    while (slash > 0 && path[slash - 1] == '/')
        --slash;
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolder(const std::string& folder, std::string& error) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = SysError(folder, "cannot open the folder to flush it", errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok)
        error = SysError(folder, "cannot flush the folder", err);
    return ok;
}

// Creates `folder` and its missing parents; each new folder's entry is flushed.
bool MakeFolders(const std::string& folder, std::string& error) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        error = folder + ": is not a folder";
        return false;
    }
    if (errno != ENOENT) {
        error = SysError(folder, "cannot reach the folder", errno);
        return false;
    }
    std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent, error))
        return false;
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        error = SysError(folder, "cannot create the folder", errno);
        return false;
    }
    return SyncFolder(parent, error);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::atomic<unsigned> gTempCounter{0};

// The writer a content producer is handed for the descriptor `fd`; the error of a write
// that fails is kept in `writeError`.
PieceWriter WriterTo(int fd, int& writeError) {
    return [fd, &writeError](std::string_view piece) {
        if (WriteAll(fd, piece))
            return true;
        writeError = errno;
        return false;
    };
}

// The file `path` finally names: symbolic links at its end are followed, to a target that
// need not exist yet, so that a save replaces the file a link points at and the link
// stays a link (a rename over the link would replace the link itself and leave its target
// as it was). Links among the folders on the way are the system's to follow.
//
// A link into /proc (/dev/stdout, /dev/fd/N) names one of the process's open files, not a
// path: `descriptor` is then set and the file is to be written into as it is.
bool FollowLinks(const std::string& path, std::string& target, bool& descriptor,
                 std::string& error) {
    target = path;
    descriptor = false;
    for (int hops = 0; hops < 40; ++hops) {
        if (target.starts_with("/proc/")) {
            descriptor = true;
            return true;
        }
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        // Links of the system's own folders may give no size: the room grows until the
        // whole text fits.
        std::string link(256, '\0');
        for (;;) {
            ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
            if (n < 0 || link.size() > 65536) {
                error = SysError(target, "cannot read the link", n < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            if (size_t(n) < link.size()) {
                link.resize(size_t(n));
                break;
            }
            link.resize(link.size() * 2);
        }
        if (link.empty()) {
            error = SysError(target, "cannot follow the link", ENOENT);
            return false;
        }
        target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    error = SysError(path, "cannot follow the link", ELOOP);
    return false;
}

// Writes into a file that is no regular file (a device, a pipe) or one of the process's
// open files (/dev/stdout): it cannot be replaced, and must not be. What is written is
// added at the end, so that an output the shell opened for appending keeps what it held.
bool WriteInPlace(const std::string& path,
                  const std::function<bool(const PieceWriter& write, std::string& error)>& produce,
                  std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = SysError(path, "cannot open", errno);
        return false;
    }
    int writeError = 0;
    const PieceWriter write = WriterTo(fd, writeError);
    bool ok = produce(write, error);
    if (!ok && writeError != 0)
        error = SysError(path, "cannot write", writeError);
    if (::close(fd) != 0 && ok) {
        error = SysError(path, "cannot close", errno);
        ok = false;
    }
    return ok;
}

} // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteFileAtomic(
        path, [bytes](const PieceWriter& write, std::string&) { return write(bytes); }, error);
}

bool WriteFileAtomic(
    const std::string& given,
    const std::function<bool(const PieceWriter& write, std::string& error)>& produce,
    std::string& error) {
    error.clear();
    std::string path;
    bool descriptor = false;
    if (!FollowLinks(given, path, descriptor, error))
        return false;
    struct stat st {};
    const bool exists = ::stat(given.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = given + ": is a folder";
        return false;
    }
    if (descriptor || (exists && !S_ISREG(st.st_mode)))
        return WriteInPlace(given, produce, error);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = path + ".tmp." + std::to_string(::getpid()) + "." +
               std::to_string(gTempCounter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            error = SysError(temp, "cannot create the temporary file", errno);
            return false;
        }
    }
    auto fail = [&](const char* what) {
        error = SysError(temp, what, errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // The new file keeps the permissions of the file it replaces.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::fchmod(fd, st.st_mode & 07777) != 0)
        return fail("cannot set the permissions");
    int writeError = 0;
    const PieceWriter write = WriterTo(fd, writeError);
    if (!produce(write, error)) {
        if (writeError != 0) {
            errno = writeError;
            return fail("cannot write");
        }
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (::fsync(fd) != 0)
        return fail("cannot flush");
    if (::close(fd) != 0) {
        error = SysError(temp, "cannot close", errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = SysError(path, "cannot replace the file", errno);
        ::unlink(temp.c_str());
        return false;
    }
    return SyncFolder(FolderOf(path), error);
}

namespace {

using Clock = std::chrono::steady_clock;

// FNV-1a, 64 bits, fed piece by piece: the hash of the bytes a session loaded or wrote.
class Hasher {
  public:
    void Add(std::string_view bytes) {
        for (unsigned char c : bytes)
            hash_ = (hash_ ^ c) * 0x100000001b3ull;
    }
    uint64_t Value() const { return hash_; }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

long long ModifiedNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Reads the whole file through one descriptor, so that its bytes and its state belong to
// the same file even when a save renames another over the path meanwhile. `bytes` may be
// null when only the state is wanted. False with the reason on a failure other than a
// missing file (which gives exists = false).
bool ReadFileState(const std::string& path, RegistrySession::FileState& state, std::string* bytes,
                   std::string& error) {
    state = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        error = SysError(path, "cannot read the registry file", errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = SysError(path, "cannot read the registry file", errno);
        ::close(fd);
        return false;
    }
    state.exists = true;
    state.size = st.st_size;
    state.modifiedNs = ModifiedNs(st);
    Hasher hasher;
    std::string chunk(1 << 16, '\0');
    if (bytes)
        bytes->clear();
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = SysError(path, "cannot read the registry file", errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        std::string_view piece(chunk.data(), static_cast<size_t>(n));
        hasher.Add(piece);
        if (bytes)
            bytes->append(piece);
    }
    ::close(fd);
    state.hash = hasher.Value();
    return true;
}

// Seconds as a person writes them: "2", "1.5".
std::string Seconds(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

bool LockNow(int fd, int operation, const std::string& lockPath, bool& taken, std::string& error) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) {
            taken = true;
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            taken = false;
            return true;
        }
        error = SysError(lockPath, "cannot lock", errno);
        return false;
    }
}

// Takes the exclusive lock on `fd`, waiting as `options` say, and writes who holds it.
bool TakeExclusiveLock(int fd, const std::string& lockPath, const OpenOptions& options,
                       std::string& error) {
    const Clock::time_point start = Clock::now();
    bool told = false;
    for (;;) {
        bool taken = false;
        if (!LockNow(fd, LOCK_EX, lockPath, taken, error))
            return false;
        if (taken)
            break;
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        if (!told && waited >= 1.0) {
            told = true;
            if (options.onWait)
                options.onWait(LockHolder(lockPath));
        }
        if (options.waitSeconds >= 0 && waited >= options.waitSeconds) {
            error = lockPath.substr(0, lockPath.size() - 5) + ": the registry is still in use by " +
                    LockHolder(lockPath) + "; gave up waiting after " +
                    Seconds(options.waitSeconds) + " s";
            return false;
        }
        if (options.stopWaiting && options.stopWaiting()) {
            error = lockPath.substr(0, lockPath.size() - 5) +
                    ": stopped waiting for the registry's lock";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string text = std::to_string(::getpid()) + " " + options.holder + "\n";
    // Who holds the lock only serves the messages of waiting commands: the lock holds
    // without it.
    if (::ftruncate(fd, 0) == 0) {
        ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
        (void)written;
    }
    return true;
}

// Removes the temporary files of saves that were killed before their rename
// ("<path>.tmp.<pid>.<n>"). Only under the exclusive lock: no save is then under way.
void RemoveLeftoverTemporaries(const std::string& path) {
    std::string folder = FolderOf(path);
    size_t slash = path.find_last_of('/');
    std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A changing session needs to replace the file: refused when this user may not write it
// (checked with the effective ids, as the save's own calls are).
bool Writable(const std::string& path, std::string& error) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return true;
    error = SysError(path, "this user may not change the registry file", errno) +
            "; nothing was changed";
    return false;
}

// The registry's own load: the store replaced by the file, every value exactly as saved.
constexpr regfile::ImportOptions kLoad{.skipBadLines = false, .replace = true, .exact = true};

bool Loaded(const regfile::ImportResult& r, const std::string& name, std::string& error) {
    if (!r.ok)
        error = r.problems.empty() ? name + ": the registry file is refused"
                                   : r.problems.front().ToString();
    return r.ok;
}

bool LoadText(std::string_view text, const std::string& name, std::string& error) {
    return Loaded(regfile::ImportBytes(text, name, kLoad), name, error);
}

// Reads the file as the registry's loader does (streamed, its pages given back as it goes).
bool LoadFile(const std::string& path, std::string& error) {
    return Loaded(regfile::ImportFile(path, kLoad), path, error);
}

std::string MissingFileError(const std::string& path) {
    struct stat st {};
    std::string folder = FolderOf(path);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return path + ": no registry file there (the folder " + folder +
               " does not exist); nothing was created";
    return path + ": no registry file there; nothing was created";
}

} // namespace

bool ReadRegistryText(const std::string& path, FileBytes& bytes) {
    bytes = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Read whole, with one spare byte so that a file that grew is read to its end.
    size_t room = ok ? static_cast<size_t>(st.st_size) + 1 : 0;
    bytes.data = std::make_unique_for_overwrite<char[]>(room);
    while (ok) {
        if (bytes.size == room) {
            auto more = std::make_unique_for_overwrite<char[]>(2 * room);
            std::memcpy(more.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(more);
            room *= 2;
        }
        ssize_t n = ::read(fd, bytes.data.get() + bytes.size, room - bytes.size);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0;
        if (n <= 0)
            break;
        bytes.size += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok)
        bytes = {};
    return ok;
}

std::string LockHolder(const std::string& lockPath) {
    std::string text;
    if (int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            text.assign(buf, static_cast<size_t>(n));
        ::close(fd);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    size_t space = text.find(' ');
    std::string pidText = text.substr(0, space);
    char* end = nullptr;
    long pid = pidText.empty() ? 0 : std::strtol(pidText.c_str(), &end, 10);
    if (pid <= 0 || *end != '\0' || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
        return "another process";
    std::string who = "process " + pidText;
    if (space != std::string::npos && space + 1 < text.size())
        who += " (" + text.substr(space + 1) + ")";
    return who;
}

std::unique_ptr<RegistrySession> RegistrySession::Open(const std::string& path,
                                                       std::string_view defaultText,
                                                       std::string& error, Access access) {
    OpenOptions options;
    options.access = access;
    return Open(path, defaultText, error, options);
}

std::unique_ptr<RegistrySession> RegistrySession::Open(const std::string& given,
                                                       std::string_view defaultText,
                                                       std::string& error,
                                                       const OpenOptions& options) {
    error.clear();
    if (given.empty()) {
        error = "no registry file given";
        return nullptr;
    }
    // A registry file reached through a symbolic link is the link's target: it is locked,
    // read and replaced there, whatever link names it, and the link stays.
    std::string path;
    bool descriptor = false;
    if (!FollowLinks(given, path, descriptor, error))
        return nullptr;
    std::unique_ptr<RegistrySession> session(new RegistrySession());
    session->path_ = path;
    session->options_ = options;
    const Access access = options.access;
    if (access != Access::readOnly && !Writable(path, error))
        return nullptr;

    if (access == Access::readWrite) {
        struct stat st {};
        if (options.missing == Missing::refuse && ::stat(path.c_str(), &st) != 0 &&
            errno == ENOENT) {
            error = MissingFileError(path);
            return nullptr;
        }
        if (!MakeFolders(FolderOf(path), error))
            return nullptr;
        if (!session->TakeLock(error)) // released by the destructor, also on failures below
            return nullptr;
        RemoveLeftoverTemporaries(path);
        if (::stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = SysError(path, "cannot reach the registry file", errno);
                return nullptr;
            }
            if (options.missing == Missing::refuse) { // removed while we waited
                error = MissingFileError(path);
                return nullptr;
            }
            if (!LoadText(defaultText, path + " (default)", error) ||
                !WriteFileAtomic(path, defaultText, error))
                return nullptr;
        } else {
            if (!LoadFile(path, error))
                return nullptr;
        }
        session->loadedChanges_ = reg::ChangeCount();
        return session;
    }

    // Loaded without the lock: the file is read through one descriptor, whole.
    std::string bytes;
    FileState state;
    if (access == Access::readOnly) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = SysError(path, "cannot reach the registry file", errno);
                return nullptr;
            }
        } else {
            state.exists = true;
        }
    } else if (!ReadFileState(path, state, &bytes, error)) {
        return nullptr;
    }
    if (!state.exists) {
        if (options.missing == Missing::refuse) {
            error = MissingFileError(path);
            return nullptr;
        }
        if (!LoadText(defaultText, path + " (default)", error))
            return nullptr;
    } else if (access == Access::readOnly) {
        if (!LoadFile(path, error))
            return nullptr;
    } else if (!LoadText(bytes, path, error)) {
        return nullptr;
    }
    session->loaded_ = state;
    session->loadedChanges_ = reg::ChangeCount();
    return session;
}

bool RegistrySession::TakeLock(std::string& error) {
    const std::string lockPath = path_ + ".lock";
    if (lockFd_ < 0) {
        lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lockFd_ < 0) {
            error = SysError(lockPath, "cannot open the lock file", errno);
            return false;
        }
    }
    return TakeExclusiveLock(lockFd_, lockPath, options_, error);
}

bool RegistrySession::Unsaved() const {
    return reg::ChangeCount() != loadedChanges_;
}

bool RegistrySession::Save(std::string& error) {
    error.clear();
    if (!Unsaved())
        return true;
    if (options_.access == Access::readOnly) {
        error = path_ + ": opened for reading only: the changes are not saved";
        return false;
    }
    const bool editing = options_.access == Access::edit;
    if (editing) {
        // A file missing at load is written now, with the folders it needs (the lock file
        // lies beside it).
        if (!loaded_.exists && !MakeFolders(FolderOf(path_), error))
            return false;
        if (!TakeLock(error))
            return false;
        FileState now;
        if (!ReadFileState(path_, now, nullptr, error) || now != loaded_) {
            if (error.empty())
                error = path_ + " was changed by another command since it was loaded: "
                                "these changes were not saved (reopen to work on it as it is now)";
            ::flock(lockFd_, LOCK_UN);
            return false;
        }
        RemoveLeftoverTemporaries(path_);
    }
    // The text goes to the temporary file as it is made: a large registry is never held
    // twice in memory.
    Hasher hasher;
    auto produce = [this, &hasher](const PieceWriter& write, std::string& why) {
        std::string badPath;
        const PieceWriter hashed = [&](std::string_view piece) {
            hasher.Add(piece);
            return write(piece);
        };
        switch (regfile::ExportInPieces("", hashed, &badPath)) {
        case regfile::ExportStatus::ok:
            return true;
        case regfile::ExportStatus::unwritableName:
            why = path_ + ": cannot be saved: a name holds a NUL, CR or LF: ";
            for (unsigned char c : badPath) {
                if (c >= 0x20 && c != 0x7F) {
                    why += static_cast<char>(c);
                } else {
                    static constexpr char kDigits[] = "0123456789abcdef";
                    why += "\\x";
                    why += kDigits[c >> 4];
                    why += kDigits[c & 15];
                }
            }
            return false;
        default:
            return false; // a failed write: the writer says why
        }
    };
    bool saved = WriteFileAtomic(path_, produce, error);
    if (saved) {
        loadedChanges_ = reg::ChangeCount();
        struct stat st {};
        if (::stat(path_.c_str(), &st) == 0)
            loaded_ = {true, st.st_size, ModifiedNs(st), hasher.Value()};
        else
            loaded_ = {}; // cannot happen under the lock; the next save is then refused
    }
    if (editing)
        ::flock(lockFd_, LOCK_UN);
    return saved;
}

RegistrySession::~RegistrySession() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

} // namespace linvhost::regdisk
