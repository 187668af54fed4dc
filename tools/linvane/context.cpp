/*
 * Gives every linvane command its registry file and the system libraries it calls into. The
 * registry path is chosen by ResolveRegistryPath: the --registry option, else LINVANE_REGISTRY,
 * else a default under the user's state folder. OpenRegistry uses that path to open the session,
 * which SaveNow and SaveRegistry later write. RunOnText can answer a read-only command from the
 * file's text before any session is opened. Libraries are loaded lazily, cached by file name, and
 * freed when the Context ends.
 */
#include "context.h"

#include "interrupt.h"

#include "linvhost/loader.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace linvane {

namespace fs = std::filesystem;

namespace {

// XDG_STATE_HOME is used first, then HOME, and empty values are skipped as if unset; with neither,
// the file is relative to the working folder.
std::string DefaultRegistryPath() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return (fs::path(state) / "linvane" / "registry.reg").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "state" / "linvane" / "registry.reg").string();
    return "linvane-registry.reg";
}

} // namespace

std::string ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, "." makes library lookups relative to the working
    // folder.
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string LibraryPath(const std::string& file) {
    fs::path beside = fs::path(ProgramFolder()) / file;
    std::error_code ec;
    if (fs::exists(beside, ec))
        return beside.string();
    // This fallback is not checked for existence, so a missing library shows up as LoadLibrary's
    // failure with this path.
    return (fs::path(ProgramFolder()) / LINV_LIBDIR_FROM_BIN / file).lexically_normal().string();
}

Context::~Context() {
    for (auto& [file, lib] : libraries_)
        FreeLibrary(lib);
}

// The result feeds OpenRegistry's missing-file policy: false means the path is the default, not
// one the user named.
bool Context::ResolveRegistryPath() {
    if (!registryOption.empty()) {
        registryPath_ = registryOption;
    } else if (const char* env = std::getenv("LINVANE_REGISTRY"); env && *env) {
        registryPath_ = env;
    } else {
        registryPath_ = DefaultRegistryPath();
        return false;
    }
    return true;
}

std::optional<int> Context::RunOnText() {
    // A command that creates the registry never answers from text, since the file must not exist
    // yet.
    if (!runOnText || !readOnly || createsRegistry)
        return std::nullopt;
    // Only the path is needed here, so the returned flag is ignored.
    ResolveRegistryPath();
    linvhost::regdisk::FileBytes bytes;
    // An unreadable or missing file gives nullopt, and the caller then opens the registry
    // normally.
    if (!linvhost::regdisk::ReadRegistryText(registryPath_, bytes))
        return std::nullopt;
    return runOnText(bytes.Text());
}

bool Context::OpenRegistry() {
    namespace regdisk = linvhost::regdisk;
    const bool given = ResolveRegistryPath();
    std::error_code ec;
    const bool exists = fs::exists(registryPath_, ec);
    if (createsRegistry && exists) {
        std::cerr << "linvane: " << registryPath_
                  << ": a registry file is already there; nothing was changed\n";
        return false;
    }
    regdisk::OpenOptions options;
    // readOnly is tested first, so it wins over editSession when both are set.
    options.access = readOnly      ? regdisk::Access::readOnly
                     : editSession ? regdisk::Access::edit
                                   : regdisk::Access::readWrite;
    // Example: a named path that is missing is refused, while the default path or "reg init" gets
    // the embedded default.
    options.missing =
        given && !createsRegistry ? regdisk::Missing::refuse : regdisk::Missing::useDefault;
    options.holder = commandLine;
    options.waitSeconds = waitSeconds;
    options.onWait = [this](const std::string& holder) {
        std::cerr << "linvane: waiting for " << registryPath_ << ": it is in use by " << holder
                  << (waitSeconds >= 0 ? "" : " (--wait SECONDS bounds the wait)") << "\n";
    };
    options.stopWaiting = [] { return InterruptSignal() != 0; };
    std::string error;
    session_ = regdisk::RegistrySession::Open(registryPath_, kDefaultRegistry, error, options);
    if (!session_) {
        std::cerr << "linvane: " << error;
        if (given && !exists && !createsRegistry)
            std::cerr << " (linvane --registry '" << registryPath_
                      << "' reg init makes one from the built-in default)";
        std::cerr << "\n";
        return false;
    }
    return true;
}

bool Context::SaveNow(std::string& error) {
    error.clear();
    // Without a session (the command needs no registry, or it was never opened), there is nothing
    // to save and this counts as success.
    if (!session_)
        return true;
    SaveUnderway underway;
    // This is read before Save, so a successful save with nothing pending does not set
    // savedSomething_.
    const bool unsaved = session_->Unsaved();
    const bool saved = session_->Save(error);
    underway.Done(saved && unsaved);
    savedSomething_ = savedSomething_ || (saved && unsaved);
    return saved;
}

bool Context::SaveRegistry() {
    std::string error;
    if (!SaveNow(error)) {
        std::cerr << "linvane: registry not saved: " << error << "\n";
        return false;
    }
    return true;
}

HINSTANCE Context::Library(const std::string& file) {
    // Only successful loads are cached, so a failed library is retried and reported again on each
    // call.
    if (auto it = libraries_.find(file); it != libraries_.end())
        return it->second;
    std::string path = LibraryPath(file);
    HINSTANCE lib = LoadLibrary(path.c_str());
    if (!lib) {
        std::cerr << "linvane: cannot load " << path << "\n";
        return nullptr;
    }
    libraries_.emplace(file, lib);
    return lib;
}

void* Context::Entry(const std::string& file, const char* exportName) {
    HINSTANCE lib = Library(file);
    if (!lib)
        return nullptr;
    void* entry = GetProcAddress(lib, exportName);
    if (!entry)
        std::cerr << "linvane: " << file << " exports no " << exportName << "\n";
    return entry;
}

} // namespace linvane
