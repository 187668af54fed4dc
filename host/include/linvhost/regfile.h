// Registry persistence: the REGEDIT4 text form of the store, and a registry file held
// for the length of one command (locked, loaded, saved atomically).
//
// The file format (see host/registry/regexport.cpp and regimport.cpp for the details):
// - Written: "REGEDIT4", a blank line, then every key as "[HKEY_LOCAL_MACHINE\...]",
//   parent first, siblings in the store's order, empty keys included, each followed by its
//   values in the store's order and one blank line. Lines end in CR LF, as the registry
//   editors write them. A type-1 value that is printable text (bytes 0x20-0x7E) followed by
//   a NUL, optionally with one more byte of padding ("length + 2"), is written as
//   "name"="text" (a carriage return in it as \r); type 3 as hex:..., every other value as
//   hex(n):..., wrapped as the editors wrap it. Names and text are written byte for byte,
//   with a backslash written as \\ and a double quote as \".
// - Read: REGEDIT4 (8-bit bytes) and "Windows Registry Editor Version 5.00" in UTF-16LE with
//   its byte-order mark. The store's 8-bit form is the platform's code page, Windows-1252
//   (host/registry/codepage.h), so a UTF-16 file's quoted strings and names are converted
//   to it and a character outside it makes its line bad. hex data is kept byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // true: each bad line is skipped and reported, the rest is imported (the values that
    // follow a refused key line are dropped with it, each reported as dropped).
    bool skipBadLines = false;
    // true: the store is emptied (reg::Reset) before the file is applied; like every change,
    // only when the file is accepted.
    bool replace = false;
    // true: string data given in hex (types 1, 2, 7) is kept byte for byte, without the
    // terminator that the registry editors add when it lacks one. The registry file's own
    // load uses it, so that every value reads back exactly as it was saved.
    bool exact = false;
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
// registry) and everything below it; nullopt when there is no such key or a name cannot be
// written (see ExportTo). Below the root, the key's ancestors come first as empty sections
// so that the text stands alone for every reader.
std::optional<std::string> ExportText(std::string_view keyPath);

enum class ExportStatus {
    ok,
    noSuchKey,
    unwritableName, // a key or value name holding a NUL, CR or LF: no line can carry it
    writeFailed,    // the sink of ExportInPieces refused a piece
};
// As ExportText, into `out` (replaced; its capacity is reused). On unwritableName,
// `badPath` (when given) names the key and value that cannot be written.
ExportStatus ExportTo(std::string_view keyPath, std::string& out, std::string* badPath = nullptr);

// Receives the exported text piece by piece; false stops the export (writeFailed).
using ExportSink = std::function<bool(std::string_view piece)>;
// As ExportTo, handing the text to `sink` in pieces of about 1 MB as it is made, so that a
// large registry is never held as one text. On unwritableName the pieces before it have
// been handed over: a caller that must not leave half a text behind writes them somewhere
// it can discard (WriteFileAtomic does).
ExportStatus ExportInPieces(std::string_view keyPath, const ExportSink& sink,
                            std::string* badPath = nullptr);

// The export of `keyPath` (as ExportTo) taken from a registry file's text instead of the
// store, for a text that is exactly what ExportTo("") writes for the tree it describes
// (and so loads without a problem): the header, every line in the writer's own shape and
// spelling, keys parent first with siblings in the store's order, no key and no value
// name of a key twice, one blank line after each key's values, lines ending in CR LF. The
// export is then `head` followed by `body`, a slice of `text` (for the whole registry,
// `head` is empty and `body` the whole text). False when the text is in any other form
// or lacks the key: the export then needs the store, loaded from the text.
bool ExportFromWrittenText(std::string_view text, std::string_view keyPath, std::string& head,
                           std::string_view& body);

} // namespace linvhost::regfile

namespace linvhost::regdisk {

// Writes `bytes` to `path` so that a crash leaves the old file or the new one: a
// temporary file in the same folder, flushed, renamed over `path`, the folder flushed.
// A symbolic link at the end of `path` is followed (its target is replaced, the link
// stays); a file there that is no regular file (a device, a pipe) is written into.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error);
// As above, with the content made while it is written: `produce` hands its pieces to the
// writer it is given (which returns false when a write fails) and returns false when it
// cannot finish, after putting the reason in `error`; the file is then left as it was.
using PieceWriter = std::function<bool(std::string_view piece)>;
bool WriteFileAtomic(
    const std::string& path,
    const std::function<bool(const PieceWriter& write, std::string& error)>& produce,
    std::string& error);

// The bytes of the registry file at `path`, read as a readOnly session reads them (no
// lock, nothing created), for a command that may answer from the text as it stands.
// False when no file is there or it cannot be read whole: a readOnly Open then does what
// it always does (the default text for a missing file, or the error).
struct FileBytes {
    std::unique_ptr<char[]> data; // not cleared before the file is read into it
    size_t size = 0;
    std::string_view Text() const { return {data.get(), size}; }
};
bool ReadRegistryText(const std::string& path, FileBytes& bytes);

// A registry file held for one command, in one of three ways:
// - readWrite: Open takes an exclusive lock on "<path>.lock" and holds it until
//   destruction, so that two read-change-write commands never overwrite each other.
// - readOnly: Open loads the file as it is, without the lock, and creates nothing; Save
//   fails when the store was changed. The file is replaced by an atomic rename, so a reader
//   always sees an old or a new whole file.
// - edit: for a session that waits for a person. Open loads the file without the lock and
//   notes what it loaded (size, modification time and a hash of its bytes); each Save takes
//   the lock, checks that the file is still the one loaded (else refuses: nothing is
//   overwritten), saves, notes the new file and lets the lock go.
// A writer that finds the lock held waits; after a second it calls `onWait` with the
// description that the holder wrote into the lock file ("process 1234: linvane ..."), and
// it gives up after `waitSeconds` when that is not negative, or as soon as `stopWaiting`
// says so. While it holds the lock, a session writes its process id and `holder` into the
// lock file. A writer removes what interrupted saves left behind ("<path>.tmp.*") under
// the lock. A file that does not parse is refused and never overwritten; the store is then
// left as it was. The lock is an flock on an open file description of its own: a second
// readWrite Open of the same path in the same process waits too, so a process holds one
// writing session per registry at a time. The lock's descriptor is close-on-exec; a child
// forked without exec shares the lock until it closes its copy (destroying its copy of the
// session does).
//
// A missing file, with Missing::useDefault: a readWrite session creates it (and its missing
// folders) from `defaultText`; readOnly and edit sessions load `defaultText` and create
// nothing (an edit session's first save writes the file, if no other command made it
// meanwhile). With Missing::refuse a missing file or folder is an error naming the path,
// and nothing is created.
//
// A readWrite or edit session refuses an existing file that this user may not write (its
// mode, the file system), before anything is loaded.
enum class Access { readWrite, readOnly, edit };
enum class Missing { useDefault, refuse };

struct OpenOptions {
    Access access = Access::readWrite;
    Missing missing = Missing::useDefault;
    std::string holder; // who holds the lock, for the lock file: e.g. the command line
    std::function<void(const std::string& holder)> onWait; // once, after a second of waiting
    double waitSeconds = -1;                               // negative: as long as it takes
    std::function<bool()> stopWaiting;                     // polled while waiting
};

class RegistrySession {
  public:
    static std::unique_ptr<RegistrySession> Open(const std::string& path,
                                                 std::string_view defaultText, std::string& error,
                                                 const OpenOptions& options);
    static std::unique_ptr<RegistrySession> Open(const std::string& path,
                                                 std::string_view defaultText, std::string& error,
                                                 Access access = Access::readWrite);
    // Saves the store atomically when it changed since Open or the last save; true when
    // nothing needed saving or the save succeeded.
    bool Save(std::string& error);
    // True when the store holds changes that are not saved.
    bool Unsaved() const;
    const std::string& Path() const { return path_; }
    ~RegistrySession();

    RegistrySession(const RegistrySession&) = delete;
    RegistrySession& operator=(const RegistrySession&) = delete;

    // What a session knows of the file it loaded or saved last.
    struct FileState {
        bool exists = false;
        long long size = 0;
        long long modifiedNs = 0;
        uint64_t hash = 0;
        bool operator==(const FileState&) const = default;
    };

  private:
    RegistrySession() = default;
    bool TakeLock(std::string& error);
    std::string path_;
    int lockFd_ = -1;
    OpenOptions options_;
    FileState loaded_;
    unsigned long long loadedChanges_ = 0;
};

// The description that the holder of "<path>.lock" wrote into it ("process 1234: linvane
// comm set COM5 --baud 9600"); "another process" when it names no running process.
std::string LockHolder(const std::string& lockPath);

} // namespace linvhost::regdisk
