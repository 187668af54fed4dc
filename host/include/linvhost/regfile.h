// Registry persistence: the REGEDIT4 text form of the store, and a registry file held
// for the length of one command (locked, loaded, saved atomically).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linvhost::regfile {

// One refused line of an imported file.
struct Problem {
    std::string file;
    size_t line = 0;
    std::string reason;
    std::string ToString() const; // "file:line: reason"
};

struct ImportOptions {
    // false (strict): a bad line refuses the whole file and nothing changes.
    // true: each bad line is skipped and reported, the rest is imported.
    bool skipBadLines = false;
};

struct ImportResult {
    bool ok = false;               // false: nothing was changed
    std::vector<Problem> problems; // the refusing line, or every skipped line
};

// Parses a registry file's bytes (REGEDIT4, or "Windows Registry Editor Version 5.00" in
// UTF-16LE) and merges it into the store.
ImportResult ImportBytes(std::string_view bytes, const std::string& fileName,
                         const ImportOptions& options);
// Reads and imports a file; an unreadable file is reported as a problem at line 0.
ImportResult ImportFile(const std::string& path, const ImportOptions& options);

// REGEDIT4 text of the key at `keyPath` (below the local-machine root; "" for the whole
// registry) and everything below it; nullopt when there is no such key.
std::optional<std::string> ExportText(std::string_view keyPath);

} // namespace linvhost::regfile

namespace linvhost::regdisk {

// Writes `bytes` to `path` so that a crash leaves the old file or the new one: a
// temporary file in the same folder, flushed, renamed over `path`, the folder flushed.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error);

// A registry file held for one command. Open takes an exclusive lock on "<path>.lock"
// (waiting for another command to finish), creates the file from `defaultText` when it
// does not exist, and loads it into the store, replacing the store's content. A file that
// does not parse is refused and never overwritten. The lock is held until destruction.
class RegistrySession {
  public:
    static std::unique_ptr<RegistrySession> Open(const std::string& path,
                                                 std::string_view defaultText,
                                                 std::string& error);
    // Saves the store atomically when it changed since Open; true when nothing needed
    // saving or the save succeeded.
    bool Save(std::string& error);
    const std::string& Path() const { return path_; }
    ~RegistrySession();

    RegistrySession(const RegistrySession&) = delete;
    RegistrySession& operator=(const RegistrySession&) = delete;

  private:
    RegistrySession() = default;
    std::string path_;
    int lockFd_ = -1;
    unsigned long long loadedChanges_ = 0;
};

} // namespace linvhost::regdisk
