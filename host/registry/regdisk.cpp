// The registry file on disk: atomic, durable saves and the per-command lock.
//
// A save writes a temporary file "<path>.tmp.<pid>.<n>" in the registry's folder, flushes
// it (fsync), renames it over the registry file and flushes the folder, so that a crash
// leaves the old file or the new one, never a mix; on failure the temporary file is removed.
// The rename replaces the registry file's inode, so the lock is an flock on a separate
// file "<path>.lock" that is never removed or replaced.
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

} // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteFileAtomic(
        path, [bytes](const PieceWriter& write, std::string&) { return write(bytes); }, error);
}

bool WriteFileAtomic(
    const std::string& path,
    const std::function<bool(const PieceWriter& write, std::string& error)>& produce,
    std::string& error) {
    error.clear();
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
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::fchmod(fd, st.st_mode & 07777) != 0)
        return fail("cannot set the permissions");
    int writeError = 0;
    const PieceWriter write = [&](std::string_view piece) {
        if (WriteAll(fd, piece))
            return true;
        writeError = errno;
        return false;
    };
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

bool Lock(int fd, int operation, const std::string& lockPath, std::string& error) {
    while (::flock(fd, operation) != 0) {
        if (errno == EINTR)
            continue;
        error = SysError(lockPath, "cannot lock", errno);
        return false;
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

} // namespace

std::unique_ptr<RegistrySession> RegistrySession::Open(const std::string& path,
                                                       std::string_view defaultText,
                                                       std::string& error, Access access) {
    error.clear();
    if (path.empty()) {
        error = "no registry file given";
        return nullptr;
    }
    if (!MakeFolders(FolderOf(path), error))
        return nullptr;
    std::string lockPath = path + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = SysError(lockPath, "cannot open the lock file", errno);
        return nullptr;
    }
    std::unique_ptr<RegistrySession> session(new RegistrySession());
    session->path_ = path;
    session->lockFd_ = fd; // released by the destructor, also on the failures below
    session->access_ = access;
    const bool reading = access == Access::readOnly;
    if (!Lock(fd, reading ? LOCK_SH : LOCK_EX, lockPath, error))
        return nullptr;
    const regfile::ImportOptions load{.skipBadLines = false, .replace = true, .exact = true};
    struct stat st {};
    int statError = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    if (statError == ENOENT && reading) {
        // Creating the file needs the exclusive lock; another command may create it first.
        if (!Lock(fd, LOCK_EX, lockPath, error))
            return nullptr;
        statError = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    }
    if (statError != 0 && statError != ENOENT) {
        error = SysError(path, "cannot reach the registry file", statError);
        return nullptr;
    }
    const bool exists = statError == 0;
    if (!reading)
        RemoveLeftoverTemporaries(path);
    if (!exists) {
        regfile::ImportResult r = regfile::ImportBytes(defaultText, path + " (default)", load);
        if (!r.ok) {
            error = r.problems.empty() ? path + ": the default text is refused"
                                       : r.problems.front().ToString();
            return nullptr;
        }
        if (!WriteFileAtomic(path, defaultText, error))
            return nullptr;
    } else {
        regfile::ImportResult r = regfile::ImportFile(path, load);
        if (!r.ok) {
            error = r.problems.empty() ? path + ": the registry file is refused"
                                       : r.problems.front().ToString();
            return nullptr;
        }
    }
    session->loadedChanges_ = reg::ChangeCount();
    if (reading) { // loaded: the file is no longer read
        ::close(session->lockFd_);
        session->lockFd_ = -1;
    }
    return session;
}

bool RegistrySession::Save(std::string& error) {
    error.clear();
    if (reg::ChangeCount() == loadedChanges_)
        return true;
    if (access_ == Access::readOnly) {
        error = path_ + ": opened for reading only: the changes are not saved";
        return false;
    }
    // The text goes to the temporary file as it is made: a large registry is never held
    // twice in memory.
    auto produce = [this](const PieceWriter& write, std::string& why) {
        std::string badPath;
        switch (regfile::ExportInPieces("", write, &badPath)) {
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
    if (!WriteFileAtomic(path_, produce, error))
        return false;
    loadedChanges_ = reg::ChangeCount();
    return true;
}

RegistrySession::~RegistrySession() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

} // namespace linvhost::regdisk
